#pragma once
// A serial line for tests: a socat pty pair whose one end the host opens as its
// port and whose other end the test holds as the device. Both ends survive the
// host closing and reopening its side.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>

namespace test_support {

class PtyPair {
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Starts socat and opens the device's end; false when either fails.
    bool start();
    // The path the host opens as its port.
    QString hostPort() const { return dir_.filePath(QStringLiteral("host")); }

    // Waits (running events) until the device has received `count` bytes in all,
    // and returns everything received so far.
    QByteArray waitForDeviceBytes(qsizetype count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Sends bytes from the device to the host.
    bool sendFromDevice(const QByteArray& bytes);

private:
    void readDevice();

    QTemporaryDir dir_;
    QProcess socat_;
    int device_ = -1;
    QByteArray received_;
};

}  // namespace test_support
