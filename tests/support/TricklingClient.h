#pragma once
// A client that takes its time over a request's headers: it sends the request
// line, then one header line every `interval`, and never the blank line that
// ends them. It stops when the server closes the connection or when it has
// sent `lines` header lines, whichever comes first; which it was is kept.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace test_support {

class TricklingClient {
public:
    TricklingClient(int port, std::chrono::milliseconds interval, int lines)
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        thread_ = std::thread([this, interval, lines] { trickle(interval, lines); });
    }
    ~TricklingClient()
    {
        join();
        ::close(socket_);
    }
    TricklingClient(const TricklingClient&) = delete;
    TricklingClient& operator=(const TricklingClient&) = delete;

    bool connected() const { return connected_; }
    // The request line has gone out.
    bool started() const { return started_; }
    // Header lines sent so far: after a few the server is surely reading them.
    int linesSent() const { return linesSent_; }
    bool finished() const { return finished_; }
    // The server closed the connection before the client had sent every line.
    bool droppedByServer() const { return dropped_; }
    // Waits for the client to stop.
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    bool send(const std::string& text) { return ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) > 0; }
    // True once the server has closed its side (or reset the connection).
    bool closedByServer(std::chrono::milliseconds wait)
    {
        pollfd watched{socket_, POLLIN, 0};
        if (::poll(&watched, 1, int(wait.count())) <= 0)
            return false;
        char byte;
        return ::recv(socket_, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    void trickle(std::chrono::milliseconds interval, int lines)
    {
        if (connected_ && send("GET /?cmd=x HTTP/1.1\r\nHost: 127.0.0.1\r\n")) {
            started_ = true;
            for (int line = 0; line < lines && !dropped_; ++line) {
                dropped_ = closedByServer(interval) || !send("X-Slow-" + std::to_string(line) + ": 1\r\n");
                if (!dropped_)
                    ++linesSent_;
            }
        }
        finished_ = true;
    }

    int socket_ = -1;
    bool connected_ = false;
    std::atomic<bool> started_{false};
    std::atomic<int> linesSent_{0};
    std::atomic<bool> dropped_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace test_support
