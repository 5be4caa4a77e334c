/*
 * Implements a non-blocking TCP client whose connects and waits can be cut short from other
 * threads through an eventfd. connect() resolves the host, numeric addresses directly and names on
 * a detached lookup thread checked every slice. It then tries each address with a non-blocking
 * socket, polled together with the eventfd until one deadline. abort() and wake() bump the
 * eventfd, and takeWake() drains it. sendSome() and receiveSome() never block, mark the peer gone
 * on a hard failure and throw TcpError.
 */
#include "platform/tcp/TcpClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Clamped at zero, so a passed deadline reads as expired and poll never gets a negative (endless)
// timeout.
int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? int(left) : 0;
}

constexpr int kConnectSliceMs = 100;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// getaddrinfo on a thread of its own that nobody waits for, as the resolver
// cannot be interrupted: the caller asks `giveUp` every slice and leaves the
// lookup behind when it says so (the thread then frees what it finds).
int lookUpName(const std::string& host, const std::string& service, const addrinfo& hints, addrinfo*& found,
               const std::function<bool()>& giveUp)
{
    // Shared by the caller and the detached thread, so whichever outlives the other still finds
    // it; `finished` set by a giving-up caller tells the thread to free its result.
    struct Lookup {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        int status = 0;
        addrinfo* found = nullptr;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, service, hints] {
        addrinfo* result = nullptr;
        const int outcome = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        std::lock_guard<std::mutex> lock(lookup->lock);
        // The caller left already and nobody will take the result.
        if (lookup->finished) {
            if (result)
                ::freeaddrinfo(result);
            return;
        }
        lookup->status = outcome;
        lookup->found = result;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->lock);
    // wait_for is false only when a whole slice passed unfinished; only then is giveUp asked.
    while (!lookup->done.wait_for(lock, std::chrono::milliseconds(kConnectSliceMs), [&] { return lookup->finished; })) {
        if (giveUp()) {
            // Set under the lock, so the thread, when it ends, frees its result instead of storing
            // it.
            lookup->finished = true;
            throw TcpError("the lookup of " + host + " was given up");
        }
    }
    found = lookup->found;
    return lookup->status;
}

}  // namespace

TcpClient::TcpClient() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpClient::~TcpClient()
{
    close();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

// An address given as digits needs no lookup; a name is looked up as lookUpName says.
std::shared_ptr<const addrinfo> TcpClient::resolve(const std::string& host, int port, Clock::time_point deadline,
                                                   const std::function<bool()>& giveUp)
{
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A numeric address resolves without blocking; EAI_NONAME says the host is a name instead.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (status == EAI_NONAME) {
        hints.ai_flags = 0;
        status = lookUpName(host, service, hints, found,
                            [&] { return aborted_ || remainingMs(deadline) == 0 || (giveUp && giveUp()); });
    }
    if (status != 0)
        throw TcpError("cannot resolve " + host + ": " + gai_strerror(status));
    return std::shared_ptr<const addrinfo>(found, [](const addrinfo* a) { ::freeaddrinfo(const_cast<addrinfo*>(a)); });
}

void TcpClient::connect(const std::string& host, int port, int timeoutMs, const std::function<bool()>& giveUp)
{
    close();
    // One deadline covers the lookup and every address tried, so several addresses still cost at
    // most timeoutMs.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::shared_ptr<const addrinfo> found = resolve(host, port, deadline, giveUp);
    for (const addrinfo* a = found.get(); a; a = a->ai_next) {
        if (aborted_ || (giveUp && giveUp()))
            throw TcpError("the connect was given up");
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        // A non-blocking connect usually reports EINPROGRESS; its outcome comes from SO_ERROR once
        // the socket turns writable.
        int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            // Assumed until the socket answers, so running out of time or being aborted counts as
            // a timeout.
            error = ETIMEDOUT;
            while (!aborted_ && remainingMs(deadline) > 0) {
                pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
                if (::poll(p, 2, remainingMs(deadline)) < 0 && errno != EINTR)
                    break;
                // A wake ends this address's attempt only when giveUp agrees; otherwise polling
                // resumes, and takeWake has cleared the counter so poll does not return at once.
                if (p[1].revents && takeWake() && giveUp && giveUp())
                    break;
                if (p[0].revents) {
                    socklen_t length = sizeof error;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                    break;
                }
            }
        }
        if (error == 0 && !aborted_) {
            peerGone_ = false;
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
    throw TcpError("cannot connect to " + host + ":" + std::to_string(port));
}

void TcpClient::close()
{
    // fd_ reads -1 before the number is closed, so connected() never reports a closed descriptor.
    const int fd = fd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void TcpClient::abort()
{
    aborted_ = true;
    wake();
}

void TcpClient::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

bool TcpClient::takeWake()
{
    uint64_t count = 0;
    // Reading an eventfd takes and resets its whole counter, so several wakes count as one; false
    // when there was none.
    return ::read(wakeFd_, &count, sizeof count) == ssize_t(sizeof count);
}

size_t TcpClient::sendSome(std::string_view bytes)
{
    const int fd = fd_.load();
    if (fd < 0 || peerGone_)
        throw TcpError("not connected");
    while (true) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; MSG_DONTWAIT returns at once when
        // the send buffer is full.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return size_t(n);
        if (errno == EINTR)
            continue;
        if (wouldBlock(errno))
            return 0;
        // Any other error marks the connection dead, so later calls fail without touching the
        // socket.
        peerGone_ = true;
        throw TcpError(std::string("write failed: ") + std::strerror(errno));
    }
}

std::string TcpClient::receiveSome(size_t most)
{
    const int fd = fd_.load();
    if (fd < 0 || peerGone_)
        throw TcpError("not connected");
    std::string bytes(most, '\0');
    while (true) {
        const ssize_t n = ::recv(fd, bytes.data(), most, MSG_DONTWAIT);
        if (n > 0) {
            bytes.resize(size_t(n));
            return bytes;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && wouldBlock(errno))
            return {};
        peerGone_ = true;
        throw TcpError(n == 0 ? std::string("connection closed by the peer")
                              : std::string("read failed: ") + std::strerror(errno));
    }
}

TcpClient::Readiness TcpClient::wait(bool forWrite, int timeoutMs)
{
    const int fd = peerGone_ ? -1 : fd_.load();  // poll skips a negative one
    pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd, short(POLLIN | (forWrite ? POLLOUT : 0)), 0}};
    Readiness ready;
    // Zero means timed out, negative an error (EINTR included); both report nothing ready.
    if (::poll(p, 2, std::max(timeoutMs, 0)) <= 0)
        return ready;
    ready.woken = p[0].revents && takeWake();
    // POLLHUP and POLLERR count as readable so the next receiveSome meets the close or error and
    // throws.
    ready.readable = p[1].revents & (POLLIN | POLLHUP | POLLERR);
    ready.writable = p[1].revents & (POLLOUT | POLLERR);
    return ready;
}
