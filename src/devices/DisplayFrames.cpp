#include "devices/DisplayFrames.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace display_frames {

namespace {

constexpr char kClear = 0x0C;
constexpr char kEscape = 0x1B;
constexpr double kLargestExactCents = 1e15;  // beyond this a double holds no cents anyway

// A plain decimal number, as a till's amount field holds one: no hex, no infinity.
bool readNumber(std::string_view text, double& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = QString::fromLatin1(ansi::trimBlanks(text));
    if (!number.match(trimmed).hasMatch())
        return false;
    value = trimmed.toDouble();
    return std::isfinite(value);
}

// Rounded half away from zero on the number's shortest decimal form, so 2.675
// shows as 2.68 the way a cashier reads it, not 2.67 as its binary value would.
std::string twoDecimals(double value)
{
    if (std::fabs(value) >= kLargestExactCents) {
        char text[400];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }
    const double cents = std::round(QString::number(value * 100, 'g', 15).toDouble());
    const long long whole = static_cast<long long>(std::fabs(cents));
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", whole / 100, whole % 100);
    return text;
}

}  // namespace

std::string amountText(std::string_view ansiAmount)
{
    double value = 0;
    if (!readNumber(ansiAmount, value))
        value = 0;
    return twoDecimals(value);
}

int lampFor(std::string_view ansiType)
{
    static const std::string types[] = {ANSI("单价"), ANSI("总计"), ANSI("收款"), ANSI("找零")};
    for (int lamp = 1; lamp <= 4; ++lamp) {
        if (ansiType == types[lamp - 1])
            return lamp;
    }
    return 0;
}

QByteArray serialFrame(std::string_view ansiType, std::string_view ansiAmount)
{
    QByteArray frame(1, kClear);
    const int lamp = lampFor(ansiType);
    if (lamp == 0)
        return frame;
    frame += kEscape;
    frame += 's';
    frame += char('0' + lamp);
    frame += kEscape;
    frame += "QA";
    frame += amountText(ansiAmount);
    frame += '\r';
    return frame;
}

QByteArray driverMessage(std::string_view ansiType, std::string_view ansiAmount)
{
    std::string text = ANSI("cmd=数据") + "\r\nleixing=";
    text.append(ansiType);
    text += "\r\nMoney_String=";
    text.append(ansiAmount);
    text += "\r\n";
    return QByteArray(text.data(), static_cast<qsizetype>(text.size() + 1));  // with its zero byte
}

}  // namespace display_frames
