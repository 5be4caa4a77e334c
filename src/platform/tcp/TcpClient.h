#pragma once
// A non-blocking TCP client over POSIX sockets for one owning thread: connect
// with a time limit, take what the connection will hold without waiting, take
// what has arrived, and wait for either with a bound. Only wake() and abort()
// may be called from other threads; they cut short the owner's waits and
// connects, so another thread never has to touch the socket itself (its
// number is never closed under someone still using it).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct addrinfo;

class TcpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TcpClient {
public:
    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Closes any open connection first. Throws TcpError when no address of
    // the host accepts within the limit (the name's lookup included), or when
    // `giveUp` says so after a wake.
    void connect(const std::string& host, int port, int timeoutMs, const std::function<bool()>& giveUp = {});
    void close();
    // Any thread: a connect under way gives up at once, and every later one fails.
    void abort();
    // Any thread: ends the owner's current wait (or lets its connect ask `giveUp`).
    void wake();
    // True from a successful connect until close() or until the peer is found gone.
    bool connected() const { return fd_.load() >= 0 && !peerGone_.load(); }

    // As many bytes as the connection takes now (maybe none); throws TcpError when it is down or breaks.
    size_t sendSome(std::string_view bytes);
    // Up to `most` bytes that have arrived (maybe none); throws TcpError when it is down or the peer closed.
    std::string receiveSome(size_t most);

    struct Readiness {
        bool readable = false;  // bytes, or the peer's close, are waiting
        bool writable = false;
        bool woken = false;
    };
    // Waits at most `timeoutMs` for input, for room to write when `forWrite`, or for a wake.
    Readiness wait(bool forWrite, int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<const addrinfo> resolve(const std::string& host, int port, Clock::time_point deadline,
                                            const std::function<bool()>& giveUp);
    bool takeWake();

    std::atomic<int> fd_{-1};
    std::atomic<bool> peerGone_{false};
    std::atomic<bool> aborted_{false};
    int wakeFd_ = -1;  // an eventfd
};
