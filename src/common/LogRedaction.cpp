/*
 * Turns values that may hold private data into log text that shows only their shape: a byte count,
 * an address with its user details, query and fragment masked, proxy rules without user details, a
 * shortened failure reason, or whether a value is set.
 */
#include "common/LogRedaction.h"

#include <QRegularExpression>
#include <QUrl>

namespace log_redaction {

namespace {

const QString kMask = QStringLiteral("***");

}  // namespace

QString sizeOf(const std::string& value) { return QStringLiteral("<%1 bytes>").arg(value.size()); }

QString address(const QString& url)
{
    QUrl parsed(url, QUrl::StrictMode);
    // Text that is no strict address with a scheme is logged by size only: "abc" gives "<3
    // bytes>".
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return sizeOf(url.toStdString());
    QString masked = parsed.scheme() + QLatin1Char(':');
    // The raw text after "scheme:" decides whether "//" is written back.
    if (url.mid(parsed.scheme().size() + 1).startsWith(QStringLiteral("//")))
        masked += QStringLiteral("//");
    if (!parsed.userInfo().isEmpty())
        masked += kMask + QLatin1Char('@');
    masked += parsed.host(QUrl::FullyEncoded);
    if (parsed.port() != -1)
        masked += QLatin1Char(':') + QString::number(parsed.port());
    masked += parsed.path(QUrl::FullyEncoded);
    if (parsed.hasQuery())
        masked += QLatin1Char('?') + kMask;
    if (parsed.hasFragment())
        masked += QLatin1Char('#') + kMask;
    return masked;
}

QString proxyRules(const QString& rules)
{
    // Any run without =, ;, comma, blanks or / that ends in @ is masked: "http=user:pw@proxy:80"
    // becomes "http=***@proxy:80".
    static const QRegularExpression userInfo(QStringLiteral("[^=;,\\s/@]+@"));
    QString masked = rules;
    return masked.replace(userInfo, kMask + QLatin1Char('@'));
}

QString failure(const char* utf8Reason)
{
    constexpr int kLongest = 120;
    QString reason = QString::fromUtf8(utf8Reason);
    // The JSON reader quotes what it read last: the page's data.
    const int quote = reason.indexOf(QStringLiteral("; last read:"));
    if (quote >= 0)
        reason.truncate(quote);
    // The 120-character cut comes before the mask is appended, so a quoted tail never counts
    // against it.
    if (reason.size() > kLongest)
        reason = reason.left(kLongest) + QStringLiteral("…");
    return quote >= 0 ? reason + QStringLiteral("; last read: ***") : reason;
}

QString presence(const std::string& value) { return value.empty() ? QStringLiteral("not set") : QStringLiteral("set"); }

}  // namespace log_redaction
