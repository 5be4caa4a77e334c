#include "platform/serial/SerialLine.h"

#include "platform/serial/PortName.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <termios.h>

namespace serial {

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr int kDrainLimitMs = 500;
constexpr int kLongestIntervalDeciseconds = 255;  // what VTIME holds

}  // namespace

SerialLine::SerialLine(QObject* parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, [this] { emit received(port_.readAll()); });
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialLine::onError);
}

SerialLine::~SerialLine() { close(); }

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
    applyLineDiscipline(settings.readIntervalMs);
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
// XON/XOFF characters are stated rather than assumed, parity marking and
// stripping stay off so every byte, zeros included, arrives as sent, and the
// read interval becomes the line's inter-byte timer.
void SerialLine::applyLineDiscipline(int readIntervalMs)
{
    const int fd = static_cast<int>(port_.handle());
    termios attributes{};
    if (fd < 0 || ::tcgetattr(fd, &attributes) != 0)
        return;
    attributes.c_iflag |= IXON | IXOFF;
    attributes.c_iflag &= ~tcflag_t(IXANY | INPCK | PARMRK | ISTRIP | IGNCR | ICRNL | INLCR);
    attributes.c_cc[VSTART] = kXon;
    attributes.c_cc[VSTOP] = kXoff;
    const int deciseconds = readIntervalMs <= 0 ? 0 : std::min((readIntervalMs + 99) / 100, kLongestIntervalDeciseconds);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = static_cast<cc_t>(deciseconds);
    ::tcsetattr(fd, TCSANOW, &attributes);
}

void SerialLine::close()
{
    if (!port_.isOpen())
        return;
    const QDeadlineTimer deadline(kDrainLimitMs);
    while (port_.bytesToWrite() > 0 && !deadline.hasExpired() &&
           port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
    }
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
