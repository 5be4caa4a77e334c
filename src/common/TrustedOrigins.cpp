/*
 * Keeps a list of serialized origins built from addresses, and answers whether an address or an
 * Origin header's text falls in it. Stored addresses and tested ones both go through originOf(),
 * so they share one form: a lower-cased scheme and host, an IPv6 host in brackets, and a port only
 * when it differs from the scheme's default. splitList() only cuts a settings text into items.
 */
#include "common/TrustedOrigins.h"

namespace {

// Gives -1 for any other scheme, so an explicit port on such a scheme always stays in the origin.
int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    return -1;
}

}  // namespace

TrustedOrigins::TrustedOrigins(const std::vector<std::string>& addresses)
{
    // fromUserInput also takes text without a scheme, so a bare host name becomes an http address.
    for (const auto& address : addresses)
        add(QUrl::fromUserInput(QString::fromStdString(address)));
}

void TrustedOrigins::add(const QUrl& address)
{
    const QString origin = originOf(address);
    if (!origin.isEmpty() && !origins_.contains(origin))
        origins_.append(origin);
}

QString TrustedOrigins::originOf(const QUrl& address)
{
    if (!address.isValid())
        return {};
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return QStringLiteral("file://");
    if (scheme == QLatin1String("blob"))  // blob:https://shop/uuid belongs to https://shop
        return originOf(QUrl(address.path()));
    // FullyEncoded gives an internationalised host in its ACE form, which is how an Origin header
    // carries it.
    QString host = address.host(QUrl::FullyEncoded).toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return {};
    // Only an IPv6 address has a ':' in its host, and host() returns it without brackets; the
    // origin writes it as "[::1]".
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = scheme + QStringLiteral("://") + host;
    const int port = address.port();
    if (port != -1 && port != defaultPort(scheme))
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

std::vector<std::string> TrustedOrigins::splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    // The appended blank ends the last item, so "a, b;c" gives a, b and c, and a run of separators
    // adds no empty item.
    for (char c : text + ' ') {
        if (c == ' ' || c == ',' || c == ';' || c == '\t') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

bool TrustedOrigins::contains(const QUrl& address) const
{
    const QString origin = originOf(address);
    return !origin.isEmpty() && origins_.contains(origin);
}

bool TrustedOrigins::containsOrigin(const std::string& serializedOrigin) const
{
    if (serializedOrigin.empty() || serializedOrigin == "null")
        return false;
    // Compared after the same normalisation as addresses, so "HTTP://Shop:80" matches.
    return contains(QUrl(QString::fromStdString(serializedOrigin)));
}
