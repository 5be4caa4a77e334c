#pragma once
// A TCP peer on a free port of 127.0.0.1 that stands in for a broker: it
// accepts connections, records every byte each one sends, and writes the
// bytes a test gives it. One thread serves all connections.

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();

    int port() const { return port_; }
    int connectionCount() const;
    // What connection `index` (0 for the first) has sent so far.
    QByteArray received(int index) const;
    // Writes to connection `index`; false when it is not there or is closed.
    bool send(int index, const QByteArray& bytes);
    void close(int index);

private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex lock_;
    std::vector<int> sockets_;  // -1 once closed
    std::vector<QByteArray> received_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
