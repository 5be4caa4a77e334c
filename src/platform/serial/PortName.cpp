/*
 * Turns a till's "COMn" port name into a serial device path; any other name is returned as it
 * stands.
 */
#include "platform/serial/PortName.h"

namespace serial {

QString devicePath(const QString& portName)
{
    if (portName.size() < 4 || !portName.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return portName;
    const QStringView digits = QStringView(portName).mid(3);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return portName;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number < 1)
        return portName;
    // For example, "com3" becomes /dev/ttyS2, while "COM0" or a number too large for an int stays
    // as given.
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

}  // namespace serial
