/*
 * Formats numbers and dates by Delphi-style patterns, reads date and time text, and ties these to
 * a memo's DisplayFormat. formatNumberPattern splits the pattern into literal prefix and suffix
 * around the span of "0#.,", then derives digit counts from that span. formatDateTimePattern scans
 * left to right, matching kDateTokens longest first. A flag set by hour tokens decides whether the
 * next "m" means minutes. readDateTime normalises separators and tries fixed formats in turn.
 * formatDisplayValue falls back to the value's plain text whenever a value cannot be read as the
 * format requires.
 */
#include "report/FormatPatterns.h"

#include "report/ReportError.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace report {

// In the body, '0' is a required digit and '#' an optional one. A ',' anywhere before the dot
// turns on groups of three. Traced for "#,##0.00" and 1234.5: max and min decimals are both 2, one
// integer digit is required, and grouping is on, giving "1,234.50".
QString formatNumberPattern(const QString& pattern, double value)
{
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (QStringLiteral("0#.,").contains(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    // A pattern with no placeholder prints unchanged, and the value is ignored.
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
    // Rounding works on the magnitude, and the sign is added back at the end. The 1e-9 nudge
    // catches products that fall just short of a half: 2.675 * 100 is slightly below 267.5 in a
    // double, yet rounds to 268.
    double rounded = std::round(std::fabs(value) * scale + 1e-9) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits, fraction;
    if (maxDecimals > 0) {
        whole = digits.section('.', 0, 0);
        fraction = digits.section('.', 1, 1);
        // Zeros beyond the required decimals are dropped. With "0.##", the value 2.5 formats as
        // "2.50" and then trims to "2.5".
        while (fraction.size() > minDecimals && fraction.endsWith('0'))
            fraction.chop(1);
    }
    // A pattern with no required integer digit prints no leading zero, so "#.##" turns 0.5 into
    // ".5".
    if (whole == QLatin1String("0") && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend('0');
    // Commas are inserted from the right: "1234567" becomes "1234,567" and then "1,234,567".
    if (grouping)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, ',');
    QString result = whole;
    if (!fraction.isEmpty())
        result += '.' + fraction;
    // When nothing is left, for example 0 with "#.##", the result falls back to "0".
    if (result.isEmpty())
        result = QStringLiteral("0");
    // The sign is judged after rounding, so -0.001 under "0.00" prints "0.00", not "-0.00". The
    // minus goes after the prefix, as in "$-5".
    const bool negative = value < 0 && rounded != 0;
    return prefix + (negative ? QStringLiteral("-") : QString()) + result + suffix;
}

namespace {

// One token of a date pattern, longest first; `m` tokens are months or, right
// after an hour, minutes.
enum class DatePart {
    Year4,
    Year2,
    Month2,
    Month1,
    Day2,
    Day1,
    Hour2,
    Hour1,
    Minute2,
    Minute1,
    Second2,
    Second1,
    Millis,
    AmPm,
    AP
};

struct DateToken {
    const char* text;
    DatePart part;
};

// The first matching entry wins, so each longer token is listed before its own prefixes: "yyyy"
// before "yy", and "mm" before "m".
constexpr DateToken kDateTokens[] = {
    {"yyyy", DatePart::Year4}, {"am/pm", DatePart::AmPm}, {"zzz", DatePart::Millis}, {"a/p", DatePart::AP},
    {"yy", DatePart::Year2},   {"mm", DatePart::Month2},  {"dd", DatePart::Day2},    {"hh", DatePart::Hour2},
    {"nn", DatePart::Minute2}, {"ss", DatePart::Second2}, {"m", DatePart::Month1},   {"d", DatePart::Day1},
    {"h", DatePart::Hour1},    {"n", DatePart::Minute1},  {"s", DatePart::Second1},
};

// mid() stops at the end of the text, so a token running past the end never matches. For example,
// "yy" does not match a trailing "y".
bool startsWithAt(const QString& text, int at, const char* token)
{
    return text.mid(at, int(strlen(token))).compare(QLatin1String(token), Qt::CaseInsensitive) == 0;
}

// Pads to at least two digits: 7 gives "07". Larger numbers are not cut.
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

QString formatDateTimePattern(const QString& pattern, const QDateTime& time)
{
    // With an am/pm marker anywhere, hours count from 1 to 12.
    const bool twelveHours = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                             pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    const QDate d = time.date();
    const QTime t = time.time();
    // Both midnight and noon show as 12. For example, 13:05 shows hour 1 and 00:30 shows hour 12.
    const int hour = twelveHours ? (t.hour() % 12 == 0 ? 12 : t.hour() % 12) : t.hour();
    QString out;
    int i = 0;
    // "mm" right after an hour ("hh:mm", "hh时mm分") means minutes, as page
    // developers write it; literal text in between does not count.
    bool afterHour = false;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // A quote with no closing partner takes the rest of the pattern as literal text, and the
        // loop ends.
        if (c == '\'' || c == '"') {  // quoted text prints as it stands
            const int close = pattern.indexOf(c, i + 1);
            const int end = close < 0 ? int(pattern.size()) : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const DateToken* token = nullptr;
        for (const DateToken& candidate : kDateTokens)
            if (startsWithAt(pattern, i, candidate.text)) {
                token = &candidate;
                break;
            }
        if (!token) {
            // Only an unmatched ASCII letter clears the hour flag. Punctuation, spaces, non-ASCII
            // text and quoted text keep it, so in "hh时mm" the "mm" still means minutes.
            if (c.unicode() < 128 && c.isLetter())
                afterHour = false;
            out += c;
            ++i;
            continue;
        }
        const QString written = pattern.mid(i, int(strlen(token->text)));
        i += int(strlen(token->text));
        // The flag is read once and then cleared, so only the token right after an hour sees it.
        // In "hh:mm dd/mm", the first "mm" gives minutes and the second gives the month.
        const bool wasAfterHour = afterHour;
        afterHour = false;
        switch (token->part) {
        case DatePart::Year4: out += QString::number(d.year()); break;
        case DatePart::Year2: out += twoDigits(d.year() % 100); break;
        case DatePart::Month2: out += twoDigits(wasAfterHour ? t.minute() : d.month()); break;
        case DatePart::Month1: out += QString::number(wasAfterHour ? t.minute() : d.month()); break;
        case DatePart::Day2: out += twoDigits(d.day()); break;
        case DatePart::Day1: out += QString::number(d.day()); break;
        // Hour tokens set the flag after the general reset above.
        case DatePart::Hour2: out += twoDigits(hour), afterHour = true; break;
        case DatePart::Hour1: out += QString::number(hour), afterHour = true; break;
        case DatePart::Minute2: out += twoDigits(t.minute()); break;
        case DatePart::Minute1: out += QString::number(t.minute()); break;
        case DatePart::Second2: out += twoDigits(t.second()); break;
        case DatePart::Second1: out += QString::number(t.second()); break;
        case DatePart::Millis: out += QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')); break;
        case DatePart::AmPm:
        case DatePart::AP: {
            // The marker takes the case it is written in: "AM/PM" gives "PM".
            const bool pm = t.hour() >= 12;
            // The marker is sliced from the pattern as written. "am/pm" gives "am" or "pm", "A/P"
            // gives "A" or "P", and "Am/pM" gives "Am" or "pM".
            QString marker = token->part == DatePart::AmPm ? (pm ? written.mid(3, 2) : written.left(2))
                                                           : (pm ? written.mid(2, 1) : written.left(1));
            out += marker;
            break;
        }
        }
    }
    return out;
}

QDateTime readDateTime(const QString& written, const QDateTime& fallback)
{
    QString text = written.trimmed();
    // ISO 8601 as scripts send it: a "T" between date and time, maybe
    // fractions of a second and a zone, which is dropped (the till prints
    // the shop's local time as sent).
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4}-\\d{1,2}-\\d{1,2})T(\\d{1,2}:\\d{1,2}(?::\\d{1,2})?)(?:[.,]\\d+)?(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    // An ISO match is rewritten as "date time" with any fraction and zone removed, so the formats
    // below can read it.
    if (const auto m = iso.match(text); m.hasMatch())
        text = m.captured(1) + ' ' + m.captured(2);
    // Slashes and dots in dates are turned into dashes, so only the dashed formats need to be
    // tried.
    text.replace('/', '-');
    text.replace('.', '-');
    // Formats go from most to least complete, and M, d, H, m and s each accept one or two digits.
    // A date with no time gets midnight.
    for (const char* format : {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d"}) {
        QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    // Text with only a time takes its date from the fallback.
    for (const char* format : {"H:m:s", "H:m"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return QDateTime(fallback.date(), time);
    }
    throw ReportError(QStringLiteral("\"%1\" is not a valid date and time").arg(written.trimmed()));
}

// Number and currency formats apply only to values that read as numbers; anything else prints as
// text. The same fallback applies to DateTime text that readDateTime rejects. Time-only text takes
// the current day, and an empty pattern means "yyyy-mm-dd".
QString formatDisplayValue(const DisplayFormat& format, const Value& value)
{
    switch (format.kind) {
    case DisplayFormat::None: break;
    case DisplayFormat::Number:
    case DisplayFormat::Currency:
        if (!value.readsAsNumber())
            break;
        if (!format.pattern.isEmpty())
            return formatNumberPattern(format.pattern, value.toNumber());
        return formatNumberPattern(format.kind == DisplayFormat::Currency ? QString::fromUtf8("¥#,##0.00")
                                                                          : QStringLiteral("#,##0.##"),
                                   value.toNumber());
    case DisplayFormat::DateTime:
        try {
            const QDateTime t = readDateTime(value.toText(), QDateTime::currentDateTime());
            return formatDateTimePattern(format.pattern.isEmpty() ? QStringLiteral("yyyy-mm-dd") : format.pattern, t);
        } catch (const ReportError&) {
            break;  // not a date: printed as it is
        }
    }
    return value.toText();
}

}  // namespace report
