#pragma once
// A blocking TCP client over POSIX sockets: connect with a time limit, write
// whole buffers, wait a while for input, read exactly n bytes within a read
// timeout. One thread may read while another writes or closes; closing wakes
// a reader blocked on the connection.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>

class TcpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Closes any open connection first. Throws TcpError when no address of
    // the host accepts within the limit.
    void connect(const std::string& host, int port, int timeoutMs);
    void close();
    // Closes for good: a connect under way gives up within 100 ms, and every later one fails.
    void abort();
    // True from a successful connect until close() or until the peer is found gone.
    bool connected() const { return fd_.load() >= 0 && !peerGone_.load(); }

    // The whole buffer; throws TcpError when the connection is down or breaks.
    void write(const std::string& bytes);
    // True when bytes (or the peer's close) are waiting; never throws.
    bool waitForInput(int timeoutMs);
    // Exactly n bytes; throws TcpError on a timeout (the bytes read so far are
    // lost) or when the connection is down or closes.
    std::string readExact(size_t n, int timeoutMs);

private:
    std::atomic<int> fd_{-1};
    std::atomic<bool> peerGone_{false};
    std::atomic<bool> aborted_{false};
    std::mutex closing_;  // connect and close, so a socket is never closed twice
};
