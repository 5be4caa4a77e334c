#pragma once
// A loopback server of the host's own kind (the local command server and the
// relay are built on it), counting the requests that reach its handler. While
// it runs its port is one the host listens on, so no request the host makes
// itself may reach it. Every request it serves is answered "code=1", which a
// token check would take for a yes.

#include "bridge/GuardedHttpServer.h"

#include <atomic>
#include <httplib.h>
#include <string>

namespace test_support {

class OwnLoopbackServer {
public:
    OwnLoopbackServer() { http_.start("127.0.0.1", 0, LocalRequestGuard()); }

    bool isRunning() const { return http_.isRunning(); }
    int port() const { return http_.port(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
    int requests() const { return requests_; }

private:
    std::atomic<int> requests_{0};
    GuardedHttpServer http_{[this](const httplib::Request&, const std::string&, httplib::Response& response) {
                                ++requests_;
                                response.set_content("code=1\r\n", "text/plain");
                            },
                            1 << 20};
};

}  // namespace test_support
