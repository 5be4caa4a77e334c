/*
 * Each lock is a unix socket bound to an abstract address. Binding fails with EADDRINUSE while any
 * socket holds that address, and the descriptors kept in held_ keep the locks until the destructor
 * closes them.
 */
#include "platform/process/NamedMutex.h"

#include <QCryptographicHash>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = "tillhost-mutex/";
constexpr char kHashedPrefix[] = "tillhost-mutex#";

// The abstract name: a leading NUL, then the prefix and the name itself, or its
// digest when the name does not fit.
std::string abstractName(const std::string& name)
{
    // Room in sun_path after the leading NUL. For example, a 10-byte name needs 15 + 10 = 25 bytes
    // and is used as it is.
    const size_t room = sizeof(sockaddr_un::sun_path) - 1;
    if (sizeof kPrefix - 1 + name.size() <= room)
        return std::string(1, '\0') + kPrefix + name;
    // A longer name becomes its 64-character hex SHA-256 digest under a different prefix, so it
    // cannot clash with a short name that happens to be spelled like a digest.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256).toHex();
    return std::string(1, '\0') + kHashedPrefix + digest.toStdString();
}

}  // namespace

NamedMutexSet::~NamedMutexSet()
{
    for (int fd : held_)
        close(fd);
}

bool NamedMutexSet::acquire(const std::string& name)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::strerror(errno));
    const std::string address = abstractName(name);
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path, address.data(), address.size());
    // The length counts the exact bytes, the leading NUL included, with no terminator, because
    // abstract names are matched byte for byte.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), length) != 0) {
        const int error = errno;
        close(fd);
        // The address is already bound, by this set or by any process.
        if (error == EADDRINUSE)
            return false;
        throw std::runtime_error(std::strerror(error));
    }
    held_.push_back(fd);
    return true;
}
