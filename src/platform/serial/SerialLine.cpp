#include "platform/serial/SerialLine.h"

#include "platform/serial/PortName.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <utility>
#include <termios.h>

namespace serial {

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr int kDrainLimitMs = 500;

}  // namespace

SerialLine::SerialLine(QObject* parent) : QObject(parent)
{
    quietLine_.setSingleShot(true);
    connect(&quietLine_, &QTimer::timeout, this, &SerialLine::handOnGathered);
    connect(&port_, &QSerialPort::readyRead, this, &SerialLine::gather);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialLine::onError);
}

// The receiver may be going away with the line: nothing is handed on any more.
SerialLine::~SerialLine()
{
    handingOnAtClose_ = false;
    close();
}

// A device that sends byte by byte still gives one block per reading: each
// arrival restarts the wait, and the block goes once the line falls quiet. A
// device that never pauses still gets its bytes through, a full block at a time.
void SerialLine::gather()
{
    gathered_ += port_.readAll();
    while (gathered_.size() >= kLongestBlock) {
        const QByteArray block = gathered_.left(kLongestBlock);
        gathered_.remove(0, kLongestBlock);
        emit received(block);
    }
    if (gathered_.isEmpty())
        quietLine_.stop();
    else if (quietLine_.interval() <= 0)
        handOnGathered();
    else
        quietLine_.start();
}

void SerialLine::handOnGathered()
{
    quietLine_.stop();
    if (gathered_.isEmpty())
        return;
    const QByteArray block = std::exchange(gathered_, QByteArray());
    emit received(block);
}

bool SerialLine::open(const LineSettings& settings)
{
    close();
    if (settings.baudRate <= 0)
        return false;
    port_.setPortName(devicePath(settings.portName));
    port_.setBaudRate(settings.baudRate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::SoftwareControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        port_.clearError();
        return false;
    }
    raiseModemLines();
    applyLineDiscipline();
    quietLine_.setInterval(std::max(settings.readIntervalMs, 0));
    return true;
}

// A pty or a three-wire adapter has no modem lines; the line works without them.
void SerialLine::raiseModemLines()
{
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    port_.clearError();
}

// What Qt's settings leave out: output resumes on XON only (not on any byte), the
// XON/XOFF characters are stated rather than assumed, and parity marking and
// stripping stay off so every byte, zeros included, arrives as sent. The port
// is read without blocking, so the read interval is kept by a timer, not VTIME.
void SerialLine::applyLineDiscipline()
{
    const int fd = static_cast<int>(port_.handle());
    termios attributes{};
    if (fd < 0 || ::tcgetattr(fd, &attributes) != 0)
        return;
    attributes.c_iflag |= IXON | IXOFF;
    attributes.c_iflag &= ~tcflag_t(IXANY | INPCK | PARMRK | ISTRIP | IGNCR | ICRNL | INLCR);
    attributes.c_cc[VSTART] = kXon;
    attributes.c_cc[VSTOP] = kXoff;
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &attributes);
}

void SerialLine::close()
{
    if (handingOnAtClose_) {
        if (port_.isOpen())
            gathered_ += port_.readAll();
        handOnGathered();
    }
    gathered_.clear();
    quietLine_.stop();
    if (!port_.isOpen())
        return;
    const QDeadlineTimer deadline(kDrainLimitMs);
    while (port_.bytesToWrite() > 0 && !deadline.hasExpired() &&
           port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {}
    port_.close();
    port_.clearError();
}

bool SerialLine::write(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return false;
    return port_.write(bytes) == bytes.size();
}

// A device that went away (a USB adapter pulled) leaves the line closed rather
// than reporting errors on every turn of the event loop. Closed from the event
// loop: the error may be raised in the middle of the port's own read or write.
void SerialLine::onError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (port_.isOpen() && port_.error() == QSerialPort::ResourceError)
                port_.close();
        },
        Qt::QueuedConnection);
}

}  // namespace serial
