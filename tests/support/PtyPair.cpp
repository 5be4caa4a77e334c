/*
 * Runs socat to join two pseudo-terminals whose paths are links in a temporary folder, then opens
 * the device end itself in raw, non-blocking mode. Each read drains whatever is waiting into
 * received_, which only grows, so waitForDeviceBytes() counts every byte received since start().
 */
#include "support/PtyPair.h"

#include "support/TestSupport.h"

#include <QFileInfo>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace test_support {

PtyPair::~PtyPair()
{
    if (device_ >= 0)
        ::close(device_);
    stopProcess(socat_);
}

bool PtyPair::start()
{
    const QString device = dir_.filePath(QStringLiteral("device"));
    // ignoreeof: a side that is closed and opened again does not end the pair.
    socat_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,ignoreeof,link=") + hostPort(),
                                           QStringLiteral("pty,raw,echo=0,ignoreeof,link=") + device});
    if (!socat_.waitForStarted(5000))
        return false;
    if (!waitUntil([&] { return QFileInfo::exists(hostPort()) && QFileInfo::exists(device); },
                   std::chrono::seconds(10)))
        return false;
    // O_NONBLOCK lets readDevice() drain without blocking, and O_NOCTTY keeps the pty from
    // becoming the test's controlling terminal.
    device_ = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (device_ < 0)
        return false;
    // Raw mode passes the bytes through without line editing or character translation.
    termios raw{};
    ::tcgetattr(device_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(device_, TCSANOW, &raw);
    return true;
}

void PtyPair::readDevice()
{
    char buffer[4096];
    // Stops when read() returns 0 or -1, and with O_NONBLOCK the -1 includes there being nothing
    // left to read.
    for (ssize_t n; (n = ::read(device_, buffer, sizeof buffer)) > 0;)
        received_.append(buffer, n);
}

QByteArray PtyPair::waitForDeviceBytes(qsizetype count, std::chrono::milliseconds limit)
{
    waitUntil(
        [&] {
            readDevice();
            return received_.size() >= count;
        },
        limit);
    return received_;
}

bool PtyPair::sendFromDevice(const QByteArray& bytes)
{
    // True only when one write sends every byte.
    return ::write(device_, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

}  // namespace test_support
