/*
 * Wraps one accepted socket as a cpp-httplib stream whose reads are served from a 4096-byte
 * buffer, refilled by one recv only when empty. Each read or write first calls waitFor, which
 * polls until the socket is ready, the time limit passes or the shared stopping flag is set. Until
 * headersRead() is called, every read shares the single headers deadline; afterwards each wait
 * gets its own readTimeout from now.
 */
#include "bridge/ConnectionStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// The numeric host and port of one end of the socket; empty and -1 when unknown.
template <typename NameOf> void endOf(int socket, NameOf nameOf, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    ip.clear();
    port = -1;
    // If the name lookup fails, the caller gets the empty address and port -1 set just above.
    if (nameOf(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), nullptr, 0, NI_NUMERICHOST) == 0)
        ip = host;
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

}  // namespace

ConnectionStream::ConnectionStream(int socket, Limits limits, const std::atomic<bool>& stopping)
    : socket_(socket), limits_(limits), stopping_(stopping)
{
}

ConnectionStream::Clock::time_point ConnectionStream::readLimit() const
{
    // With a deadline 10 s after accept, three reads 4 s apart all share those 10 s; after
    // headersRead(), each read gets a fresh readTimeout.
    return headersRead_ ? Clock::now() + limits_.readTimeout : limits_.headersDeadline;
}

// A stop shuts the socket down, which ends the poll at once.
bool ConnectionStream::waitFor(short events, Clock::time_point until) const
{
    for (;;) {
        if (stopping_)
            return false;
        // Rounding up makes 0.3 ms left a 1 ms poll rather than a zero timeout that would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{socket_, events, 0};
        // Polls at most 1000 ms at a time, so stopping and the deadline are checked again at least
        // each second.
        const int ready = ::poll(&watched, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready > 0)
            return !stopping_;
        // A timeout or an interrupted poll goes round again with the time left recomputed.
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool ConnectionStream::is_readable() const { return bufferStart_ < bufferEnd_ || waitFor(POLLIN, readLimit()); }

bool ConnectionStream::is_writable() const { return waitFor(POLLOUT, Clock::now() + limits_.writeTimeout); }

ssize_t ConnectionStream::read(char* ptr, size_t size)
{
    if (bufferStart_ == bufferEnd_) {
        if (!waitFor(POLLIN, readLimit()))
            return -1;
        ssize_t received;
        do
            received = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        while (received < 0 && errno == EINTR);
        // Zero (peer closed) or an error is passed to the library unchanged, leaving the buffer
        // empty.
        if (received <= 0)
            return received;
        bufferStart_ = 0;
        bufferEnd_ = size_t(received);
    }
    const size_t taken = std::min(size, bufferEnd_ - bufferStart_);
    std::memcpy(ptr, buffer_.data() + bufferStart_, taken);
    bufferStart_ += taken;
    return ssize_t(taken);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size)
{
    if (!is_writable())
        return -1;
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    return ::send(socket_, ptr, size, MSG_NOSIGNAL);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    endOf(socket_, ::getpeername, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    endOf(socket_, ::getsockname, ip, port);
}
