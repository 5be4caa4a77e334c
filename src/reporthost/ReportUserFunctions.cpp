#include "reporthost/ReportUserFunctions.h"

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "report/ReportError.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace report_functions {

namespace {

const char* const kNumerals[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
const char* const kMoneyUnits[] = {"分", "角", "元", "拾", "佰", "仟", "万", "拾",
                                   "佰", "仟", "亿", "拾", "佰", "仟", "万"};

// `replacing` repeats until the searched text is gone, which with a longer
// replacement can take as many passes as the text doubles: past these the
// expression fails rather than holding the till.
constexpr qsizetype kLongestReplacingResult = 1 << 20;  // characters
constexpr qsizetype kMostReplacements = 1 << 24;

// Every occurrence replaced in one pass, left to right, without overlaps (UTF-16).
QString replaceOnce(QString text, const QString& from, const QString& to) { return text.replace(from, to); }

[[noreturn]] void replacingRunsAway(const QString& why)
{
    throw report::ReportError(QStringLiteral("replacing: %1").arg(why));
}

}  // namespace

std::string MoneyCn(double amount)
{
    QString result;
    if (!(amount >= 0)) {
        result = QStringLiteral("负");
        amount = -amount;
    }
    // Halves away from zero.
    const double cents = std::round(amount * 100);
    if (!std::isfinite(cents))
        throw report::ReportError(QStringLiteral("\"%1\" is not a valid amount").arg(amount));
    char digits[400];  // the largest double has 309 digits
    std::snprintf(digits, sizeof digits, "%.0f", cents);
    const int n = int(std::strlen(digits));
    for (int i = 1; i <= n; ++i) {
        result += QString::fromUtf8(kNumerals[digits[i - 1] - '0']);
        const int place = n - i;
        if (place < 15)
            result += QString::fromUtf8(kMoneyUnits[place]);
    }
    const std::pair<const char*, const char*> steps[] = {
        {"零仟", "零"}, {"零佰", "零"}, {"零拾", "零"}, {"零角", "零"}, {"零分", "整"},
        {"零零", "零"}, {"零零", "零"}, {"零亿", "亿"}, {"零万", "万"}, {"零元", "元"},
    };
    for (const auto& [from, to] : steps)
        result = replaceOnce(result, QString::fromUtf8(from), QString::fromUtf8(to));
    if (result == QStringLiteral("整"))
        result = QStringLiteral("零元整");
    else {
        result = replaceOnce(result, QStringLiteral("亿万"), QStringLiteral("亿零"));
        result = replaceOnce(result, QStringLiteral("零整"), QStringLiteral("整"));
    }
    return codec::utf16ToAnsi(result);
}

std::string intTOcn(const std::string& text, int index)
{
    if (index < 1 || size_t(index) > text.size())
        return {};
    const char c = text[size_t(index) - 1];
    if (c < '0' || c > '9')
        return {};
    return codec::utf8ToAnsi(kNumerals[c - '0']);
}

std::string copy_left(const std::string& text, int count)
{
    if (count <= 0)
        return {};
    return text.substr(0, size_t(count));
}

std::string copy_right(const std::string& text, int count)
{
    if (count <= 0)
        return {};
    if (size_t(count) >= text.size())
        return text;
    return text.substr(text.size() - size_t(count));
}

std::string DelIntOrZiMu(const std::string& text)
{
    QString chars = codec::ansiToUtf16(text);
    QString kept;
    for (QChar c : chars) {
        const char16_t u = c.unicode();
        const bool asciiAlnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!asciiAlnum)
            kept += c;
    }
    return codec::utf16ToAnsi(kept);
}

std::string replacing(const std::string& text, const std::string& searched, const std::string& replacement)
{
    if (searched.empty())
        return text;
    const QString from = codec::ansiToUtf16(searched);
    const QString to = codec::ansiToUtf16(replacement);
    QString pending = codec::ansiToUtf16(text);
    if (to.contains(from) && pending.contains(from))
        replacingRunsAway(QStringLiteral("the replacement holds the searched text, so it would never end"));
    // Replacing the first occurrence leaves the text before it without one, so
    // the text is read once, left to right: `done` never holds the searched text,
    // and a replacement goes back in front of what is still to be read, where it
    // may complete an occurrence with the end of `done`. `pending` is kept
    // reversed, so both ends that change are the strings' ends.
    std::reverse(pending.begin(), pending.end());
    QString reversedTo = to;
    std::reverse(reversedTo.begin(), reversedTo.end());
    QString done;
    qsizetype replacements = 0;
    while (!pending.isEmpty()) {
        done += pending.back();
        pending.chop(1);
        if (done.back() != from.back() || !done.endsWith(from))
            continue;
        done.chop(from.size());
        pending += reversedTo;
        if (done.size() + pending.size() > kLongestReplacingResult)
            replacingRunsAway(QStringLiteral("the text would grow past %1 characters").arg(kLongestReplacingResult));
        if (++replacements > kMostReplacements)
            replacingRunsAway(
                QStringLiteral("the text still holds the searched text after %1 replacements").arg(kMostReplacements));
    }
    return codec::utf16ToAnsi(done);
}

std::string INI(const std::string& text, const std::string& start, const std::string& end)
{
    // Positions are 1-based as in the description of the function.
    const size_t found = start.empty() ? std::string::npos : text.find(start);
    const size_t p = (found == std::string::npos) ? text.size() + 1 : found + 1;
    const std::string tail = text.substr(p - 1);
    const size_t endAt = end.empty() ? std::string::npos : tail.find(end);
    const long q = (endAt == std::string::npos) ? 0 : long(endAt) + 1;
    const long length = q - long(start.size()) - 1;
    if (length <= 0)
        return {};
    return tail.substr(start.size(), size_t(length));
}

std::string Create_ID(const std::string& prefix)
{
    // Reseeded from the clock on every call.
    std::mt19937 random(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()) ^ std::random_device{}());
    std::uniform_int_distribution<int> pick(0, 99999998);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.8d", pick(random));
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")).toStdString();
    return prefix + stamp + digits;
}

}  // namespace report_functions
