#include "platform/tcp/TcpClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

constexpr int kConnectSliceMs = 100;

// A non-blocking connect to one address, finished within the deadline; the socket or -1.
int connectOne(const addrinfo& address, Clock::time_point deadline, const std::atomic<bool>& aborted)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        pollfd p{fd, POLLOUT, 0};
        int error = errno == EINPROGRESS ? 0 : errno;
        int ready = 0;
        while (!error && ready == 0 && !aborted && remainingMs(deadline) > 0)
            ready = ::poll(&p, 1, std::min(kConnectSliceMs, remainingMs(deadline)));
        if (!error && ready != 1)
            error = ETIMEDOUT;
        socklen_t length = sizeof error;
        if (!error)
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error) {
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

TcpClient::~TcpClient() { close(); }

void TcpClient::connect(const std::string& host, int port, int timeoutMs)
{
    close();
    if (aborted_)
        throw TcpError("the connection was given up");
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0)
        throw TcpError("cannot resolve " + host + ": " + gai_strerror(lookup));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = connectOne(*a, deadline, aborted_);
        if (fd >= 0) {
            std::lock_guard<std::mutex> lock(closing_);
            if (aborted_) {
                ::close(fd);
                break;
            }
            peerGone_ = false;
            fd_ = fd;
            return;
        }
    }
    throw TcpError("cannot connect to " + host + ":" + std::to_string(port));
}

void TcpClient::close()
{
    std::lock_guard<std::mutex> lock(closing_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);  // wakes a reader waiting on it
        ::close(fd);
    }
}

void TcpClient::abort()
{
    aborted_ = true;
    close();
}

void TcpClient::write(const std::string& bytes)
{
    const int fd = fd_.load();
    if (fd < 0)
        throw TcpError("not connected");
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            peerGone_ = true;
            throw TcpError(std::string("write failed: ") + std::strerror(errno));
        }
        sent += size_t(n);
    }
}

bool TcpClient::waitForInput(int timeoutMs)
{
    const int fd = fd_.load();
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

std::string TcpClient::readExact(size_t n, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Grown as bytes arrive, so a length the peer only claims costs no memory.
    std::string bytes;
    bytes.reserve(std::min<size_t>(n, 64 * 1024));
    size_t got = 0;
    char piece[64 * 1024];
    while (got < n) {
        const int fd = fd_.load();
        if (fd < 0)
            throw TcpError("not connected");
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready == 0)
            throw TcpError("read timed out");
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw TcpError(std::string("read failed: ") + std::strerror(errno));
        }
        const ssize_t r = ::recv(fd, piece, std::min(sizeof piece, n - got), 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            peerGone_ = true;
            throw TcpError("connection closed by the peer");
        }
        bytes.append(piece, size_t(r));
        got += size_t(r);
    }
    return bytes;
}
