#include "host/SettingsStorage.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings_storage {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool isRegularFile(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool readAll(int fd, std::string& bytes)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

// O_NONBLOCK: a named pipe or a device at the path must not hold the caller up;
// the opened descriptor is then checked, so nothing can be swapped in between.
FileBytes read(const QString& path)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return {missing ? FileBytes::State::Missing : FileBytes::State::Unreadable, {}};
    }
    FileBytes result{FileBytes::State::Read, {}};
    if (!isRegularFile(file.get()) || !readAll(file.get(), result.bytes))
        return {FileBytes::State::Unreadable, {}};
    return result;
}

// No writing in place when the folder takes no new file: a write cut off there
// (a kill, a full disk) would leave the settings truncated.
bool replace(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    const auto size = static_cast<qint64>(bytes.size());
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.commit();
}

}  // namespace settings_storage
