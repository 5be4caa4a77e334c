/*
 * Overrides the library's per-connection processing. Each served socket sits in a locked set while
 * its one request runs, and stopWithConnections shuts down every listed socket before calling the
 * library's stop. The stopping flag is also handed to each ConnectionStream. Once the flag is set,
 * enlist refuses new sockets, so a connection taken up during a stop is closed unread.
 */
#include "bridge/StoppableHttpServer.h"

#include "bridge/ConnectionStream.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

std::chrono::milliseconds timeout(time_t seconds, time_t microseconds)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(seconds) +
                                                                 std::chrono::microseconds(microseconds));
}

}  // namespace

void StoppableHttpServer::stopWithConnections()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The flag is set under the same lock enlist takes, so no socket can join the set after
        // this loop has shut the listed ones.
        stopping_ = true;
        for (const socket_t socket : served_)
            ::shutdown(socket, SHUT_RDWR);
    }
    stop();
}

bool StoppableHttpServer::enlist(socket_t socket)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_)
        return false;
    served_.insert(socket);
    return true;
}

void StoppableHttpServer::strike(socket_t socket)
{
    std::lock_guard<std::mutex> hold(lock_);
    served_.erase(socket);
}

// One request per connection: the guarded servers never keep a connection.
bool StoppableHttpServer::process_and_close_socket(socket_t socket)
{
    bool served = false;
    if (enlist(socket)) {
        ConnectionStream::Limits limits;
        limits.headersDeadline = ConnectionStream::Clock::now() + std::chrono::seconds(kHeadersSeconds);
        // Seconds and microseconds add up: 5 s and 500000 µs give 5500 ms.
        limits.readTimeout = timeout(read_timeout_sec_, read_timeout_usec_);
        limits.writeTimeout = timeout(write_timeout_sec_, write_timeout_usec_);
        ConnectionStream stream(socket, limits, stopping_);
        bool closedByClient = false;
        served = process_request(stream, true, closedByClient, [&stream](httplib::Request&) { stream.headersRead(); });
        strike(socket);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}
