#pragma once
// The origins whose pages may drive the till: the start page's, the shop
// service's, and any more a till lists in pos.ini. Commands from a frame of
// any other origin, and requests a browser sends on behalf of a page of any
// other origin, are refused: otherwise any site a cashier opens, or any frame
// the shop page embeds, could run programs on the till.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <string>
#include <vector>

class TrustedOrigins {
public:
    TrustedOrigins() = default;
    // Each address (UTF-8) adds its origin; addresses without one (data:, about:) add nothing.
    explicit TrustedOrigins(const std::vector<std::string>& addresses);

    // The serialized origin, "scheme://host[:port]" without the scheme's default
    // port, as browsers write it in an Origin header; "file://" for local files;
    // empty for addresses whose origin is opaque (data:, about:, blob: of one).
    static QString originOf(const QUrl& address);

    // A settings list: addresses or origins separated by blanks, "," or ";".
    static std::vector<std::string> splitList(const std::string& text);

    bool contains(const QUrl& address) const;
    // The text of an Origin header; "null" and empty are never trusted.
    bool containsOrigin(const std::string& serializedOrigin) const;
    const QStringList& origins() const { return origins_; }

private:
    void add(const QUrl& address);

    QStringList origins_;
};
