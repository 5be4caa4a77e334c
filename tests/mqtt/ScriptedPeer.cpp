/*
 * Stands in for a broker on a loopback port chosen by the kernel, with one thread accepting and
 * reading while the test thread reads what arrived, writes and closes. All access to the socket
 * and byte lists goes through lock_. A connection's index is the order it was accepted in, and it
 * stays valid after close because the slot is kept and set to -1. The destructor stops and joins
 * the thread before it closes any descriptor.
 */
#include "ScriptedPeer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ScriptedPeer::ScriptedPeer()
{
    // Port 0 in the zeroed address lets bind pick a free port; if bind, listen or getsockname
    // fails, port_ stays 0.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 16) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer()
{
    // Joining before the closes below keeps serve from polling or reading a descriptor that has
    // already been closed.
    stopping_ = true;
    thread_.join();
    for (int fd : sockets_)
        if (fd >= 0)
            ::close(fd);
    ::close(listener_);
}

int ScriptedPeer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return int(sockets_.size());
}

QByteArray ScriptedPeer::received(int index) const
{
    std::lock_guard<std::mutex> lock(lock_);
    return index >= 0 && index < int(received_.size()) ? received_[size_t(index)] : QByteArray();
}

bool ScriptedPeer::send(int index, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (index < 0 || index >= int(sockets_.size()) || sockets_[size_t(index)] < 0)
        return false;
    return ::send(sockets_[size_t(index)], bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

void ScriptedPeer::close(int index)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (index >= 0 && index < int(sockets_.size()) && sockets_[size_t(index)] >= 0) {
        ::close(sockets_[size_t(index)]);
        sockets_[size_t(index)] = -1;
    }
}

void ScriptedPeer::serve()
{
    while (!stopping_) {
        // The listener is always entry 0, so entry i is connection i - 1.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(lock_);
            for (int fd : sockets_)
                fds.push_back({fd, POLLIN, 0});  // a closed one (-1) is skipped by poll
        }
        // The 20 ms timeout bounds how long the loop takes to see stopping_; a timeout or error
        // just polls again.
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        // The lock is held while accepting and reading, so sockets_ and received_ grow together
        // and their indexes match.
        std::lock_guard<std::mutex> lock(lock_);
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                sockets_.push_back(fd);
                received_.emplace_back();
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            const size_t index = i - 1;
            // The descriptor check skips a slot that close() set to -1 between the poll and taking
            // the lock.
            if (!(fds[i].revents & (POLLIN | POLLHUP)) || sockets_[index] != fds[i].fd)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            // A hang-up with no data left makes recv return 0, which closes the slot like an error
            // does.
            if (n > 0) {
                received_[index].append(buffer, int(n));
            } else {
                ::close(sockets_[index]);
                sockets_[index] = -1;
            }
        }
    }
}
