#include "report/FormatPatterns.h"

#include "report/ReportError.h"

#include <cmath>
#include <cstring>

namespace report {

QString formatNumberPattern(const QString& pattern, double value)
{
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (QStringLiteral("0#.,").contains(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = body.indexOf('.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const int maxDecimals = fracPart.count('0') + fracPart.count('#');
    const int minDecimals = fracPart.count('0');
    const int minIntDigits = intPart.count('0');
    const bool grouping = intPart.contains(',');

    // Halves away from zero, as money is rounded on receipts.
    const double scale = std::pow(10.0, maxDecimals);
    double rounded = std::round(std::fabs(value) * scale + 1e-9) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits, fraction;
    if (maxDecimals > 0) {
        whole = digits.section('.', 0, 0);
        fraction = digits.section('.', 1, 1);
        while (fraction.size() > minDecimals && fraction.endsWith('0'))
            fraction.chop(1);
    }
    if (whole == QLatin1String("0") && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend('0');
    if (grouping)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, ',');
    QString result = whole;
    if (!fraction.isEmpty())
        result += '.' + fraction;
    if (result.isEmpty())
        result = QStringLiteral("0");
    const bool negative = value < 0 && rounded != 0;
    return prefix + (negative ? QStringLiteral("-") : QString()) + result + suffix;
}

QString formatDateTimePattern(const QString& pattern, const QDateTime& time)
{
    QString out;
    int i = 0;
    auto take = [&](const char* token) {
        if (pattern.mid(i, int(strlen(token))).compare(QLatin1String(token), Qt::CaseInsensitive) == 0) {
            i += int(strlen(token));
            return true;
        }
        return false;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // "mm" right after an hour ("hh:mm", "hh时mm分") means minutes, as page
    // developers write it; literal text in between does not count.
    bool afterHour = false;
    while (i < pattern.size()) {
        if (take("yyyy"))
            out += QString::number(time.date().year()), afterHour = false;
        else if (take("yy"))
            out += two(time.date().year() % 100), afterHour = false;
        else if (take("mm"))
            out += two(afterHour ? time.time().minute() : time.date().month()), afterHour = false;
        else if (take("dd"))
            out += two(time.date().day()), afterHour = false;
        else if (take("hh"))
            out += two(time.time().hour()), afterHour = true;
        else if (take("nn"))
            out += two(time.time().minute()), afterHour = false;
        else if (take("ss"))
            out += two(time.time().second()), afterHour = false;
        else {
            const QChar c = pattern[i++];
            if (c.unicode() < 128 && c.isLetter())
                afterHour = false;
            out += c;
        }
    }
    return out;
}

QDateTime readDateTime(const QString& written, const QDateTime& fallback)
{
    const QString text = written.trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "HH:mm:ss"}) {
        QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (time.isValid())
        return QDateTime(fallback.date(), time);
    throw ReportError(QStringLiteral("\"%1\" is not a valid date and time").arg(text));
}

}  // namespace report
