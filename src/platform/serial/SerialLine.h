#pragma once
// One serial line of the till (the price display, the scale) on Qt SerialPort:
// 8 data bits, no parity, one stop bit, XON/XOFF both ways, DTR and RTS up.
// Writes are queued behind each other and go out in order from the event loop.
// What the device sends is gathered until the line has been quiet for the read
// interval (or the block holds kLongestBlock bytes), then handed on as one block
// on the thread the line lives on (the main thread).

#include <QObject>
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QTimer>

namespace serial {

struct LineSettings {
    QString portName;  // a till's name ("COM2") or a device path, see devicePath()
    qint32 baudRate = 9600;
    int readIntervalMs = 100;  // longest pause between two bytes of one block; 0 hands bytes on as they arrive
};

class SerialLine : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kLongestBlock = 65535;

    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    // Closes the line first, then opens it with `settings`. False when the port
    // is missing, taken or refuses the settings; the line stays closed then.
    bool open(const LineSettings& settings);
    // Hands queued bytes to the device (for a bounded time) and the bytes
    // gathered so far to the receiver, then closes; a closed line stays closed.
    void close();
    bool isOpen() const { return port_.isOpen(); }

    // Queues the bytes behind earlier writes. False, and nothing sent, when the
    // line is closed or the port refuses them.
    bool write(const QByteArray& bytes);

signals:
    void received(const QByteArray& block);

private:
    void raiseModemLines();
    void applyLineDiscipline();
    void onError(QSerialPort::SerialPortError error);
    void gather();
    void handOnGathered();

    QSerialPort port_;
    QByteArray gathered_;
    QTimer quietLine_;  // runs out when the line has been quiet for the read interval
    bool handingOnAtClose_ = true;
};

}  // namespace serial
