#pragma once
// An HTTP server for the till's own programs, on the loopback address: every
// path and method reach one handler with the whole body, on the server's
// connection threads. Before any body is read, a request the LocalRequestGuard
// refuses gets 403, a chunked body 411 (this cpp-httplib reads one whole,
// whatever the cap) and a body over the cap 413. A connection carries one
// request: a refused request's body is never read, and on a kept connection
// its bytes would be taken for the next request, one that a page of any site
// could write whole into a text/plain form.

#include "bridge/LocalRequestGuard.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class StoppableHttpServer;

namespace httplib {
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

class GuardedHttpServer {
public:
    // As many connections as wait to be taken; the system may allow fewer.
    static constexpr int kListenBacklog = 200000;

    using Handler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;
    // A preflight the guard admits; unset, every preflight is refused.
    using PreflightHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // `connectionThreads` 0 keeps the library's own count.
    GuardedHttpServer(Handler handler, size_t maxBodyBytes, PreflightHandler preflight = {}, int connectionThreads = 0);
    ~GuardedHttpServer();
    GuardedHttpServer(const GuardedHttpServer&) = delete;
    GuardedHttpServer& operator=(const GuardedHttpServer&) = delete;

    // Listens on `host`:`port` (0 picks a free port); false when the port
    // cannot be had. Stops a server already running first.
    bool start(const std::string& host, int port, LocalRequestGuard guard);
    // Shuts down every connection and waits for the handlers under way, which
    // must give up soon on their own (see StoppableHttpServer).
    void stop();
    bool isRunning() const { return running_; }
    int port() const { return port_; }
    const LocalRequestGuard& guard() const { return guard_; }

private:
    bool screen(const httplib::Request& request, httplib::Response& response) const;
    void serve(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);

    Handler handler_;
    size_t maxBodyBytes_;
    PreflightHandler preflight_;
    int connectionThreads_;
    LocalRequestGuard guard_;
    std::unique_ptr<StoppableHttpServer> server_;
    std::thread listener_;
    std::atomic<bool> running_{false};
    int port_ = 0;
};
