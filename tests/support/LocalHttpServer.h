#pragma once
// A real HTTP server on a free port of 127.0.0.1, serving on its own thread for
// the life of the object. Routes are added before it starts.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace test_support {

class LocalHttpServer {
public:
    explicit LocalHttpServer(const std::function<void(httplib::Server&)>& addRoutes)
    {
        addRoutes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a loop that is running; this httplib has no ready signal.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }
    ~LocalHttpServer()
    {
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace test_support
