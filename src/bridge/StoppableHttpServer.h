#pragma once
// A cpp-httplib server that lets go of its connections. The library's stop
// waits for every connection thread, and a connection thread waits for its
// client as long as the client keeps sending now and then: one slow program
// could hold a restart, or the host's exit, for as long as it liked. Here each
// connection is kept on a list while it is served, a stop shuts every one of
// them down, and a request must have sent its line and headers within
// kHeadersSeconds of being taken up, or its connection is closed.

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>

class StoppableHttpServer : public httplib::Server {
public:
    static constexpr int kHeadersSeconds = 5;

    // Closes the listening socket and shuts down every connection being served;
    // connections not yet taken up are closed unread. The connection threads
    // then end as soon as their handlers return. A stopped server is not started again.
    void stopWithConnections();

private:
    bool process_and_close_socket(socket_t socket) override;
    bool enlist(socket_t socket);
    void strike(socket_t socket);

    std::mutex lock_;
    std::set<socket_t> served_;
    std::atomic<bool> stopping_{false};
};
