#pragma once
// One accepted connection as cpp-httplib reads and writes it, with two limits
// the library's own stream lacks: the request line and headers must all have
// arrived by a deadline (a client that sends a line every few seconds would
// otherwise hold a connection thread for ever, since each read waits only for
// the next bytes), and every wait ends as soon as the server stops.

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>

class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        Clock::time_point headersDeadline;
        std::chrono::milliseconds readTimeout;   // each wait for the body, once the headers are in
        std::chrono::milliseconds writeTimeout;  // each wait to send
    };

    // `stopping` is the server's: once it is set, every wait fails.
    ConnectionStream(int socket, Limits limits, const std::atomic<bool>& stopping);

    // The headers are in; from now on each read waits for the read timeout.
    void headersRead() { headersRead_ = true; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    bool waitFor(short events, Clock::time_point until) const;
    Clock::time_point readLimit() const;

    int socket_;
    Limits limits_;
    const std::atomic<bool>& stopping_;
    bool headersRead_ = false;
    // The library reads the request line and headers a byte at a time.
    std::array<char, 4096> buffer_{};
    size_t bufferStart_ = 0;
    size_t bufferEnd_ = 0;
};
