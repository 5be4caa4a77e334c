/*
 * Decides whether a request may reach the command channel. admits first requires a Host naming
 * this server on loopback. A preflight then needs only a trusted Origin. Any other request needs a
 * sender the browser vouches for and, when one is set, the token. The helpers parse the Host
 * header, test for loopback, and compare tokens through digests.
 */
#include "bridge/LocalRequestGuard.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <arpa/inet.h>
#include <cstring>
#include <httplib.h>
#include <string_view>

namespace {

struct HostHeader {
    std::string name;  // without the brackets of an IPv6 address
    bool bracketed = false;
    int port = 80;  // a Host without a port names the scheme's default
};

// At most five digits, so the value cannot overflow an int before the range check; "0" and "70000"
// are refused.
bool readPort(std::string_view digits, int& port)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    port = value;
    return value > 0 && value <= 65535;
}

// "name", "name:port", "[v6]" or "[v6]:port"; false for anything else.
bool splitHostHeader(std::string_view text, HostHeader& host)
{
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        // "[::1]:18" yields the name "::1" and the rest ":18".
        host.name = std::string(text.substr(1, close - 1));
        host.bracketed = true;
        rest = text.substr(close + 1);
    } else {
        const size_t colon = text.find(':');
        host.name = std::string(text.substr(0, colon));
        // "localhost:18" yields "localhost" and ":18"; a bare "localhost" leaves the rest empty
        // and the port at 80.
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (rest.empty())
        return true;
    // Anything after the name must be a colon and a valid port, so "[::1]x" and "a:b:c" are
    // refused.
    return rest.front() == ':' && readPort(rest.substr(1), host.port);
}

bool isLoopbackName(const HostHeader& host)
{
    if (host.bracketed) {
        in6_addr address{};
        return inet_pton(AF_INET6, host.name.c_str(), &address) == 1 &&
               std::memcmp(&address, &in6addr_loopback, sizeof(address)) == 0;
    }
    in_addr address{};
    if (inet_pton(AF_INET, host.name.c_str(), &address) == 1)
        return (ntohl(address.s_addr) >> 24) == 127;
    // The name match ignores case; "localhost." or any other name is refused.
    return QByteArray::fromStdString(host.name).toLower() == "localhost";
}

bool hostNamesThisServer(const httplib::Request& request, int port)
{
    const size_t hosts = request.get_header_value_count("Host");
    if (hosts == 0)
        return true;
    HostHeader host;
    // Two Host headers are refused. A Host without a port counts as port 80, so it matches only a
    // server listening on 80.
    return hosts == 1 && splitHostHeader(request.get_header_value("Host"), host) && isLoopbackName(host) &&
           host.port == port;
}

// Digests first, so neither how much of the token matches nor its length shows in the time taken.
bool equalInConstantTime(const std::string& sent, const std::string& expected)
{
    // Both inputs are hashed to SHA-256, so the loop always runs over 32 bytes, whatever the
    // lengths of the tokens.
    const QByteArray a = QCryptographicHash::hash(QByteArray::fromStdString(sent), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(QByteArray::fromStdString(expected), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

LocalRequestGuard::LocalRequestGuard(TrustedOrigins origins, std::string utf8Token)
    : origins_(std::move(origins)), token_(std::move(utf8Token))
{
}

bool LocalRequestGuard::isPreflight(const httplib::Request& request)
{
    return request.method == "OPTIONS" && request.has_header("Access-Control-Request-Method");
}

bool LocalRequestGuard::admits(const httplib::Request& request, int port) const
{
    if (!hostNamesThisServer(request, port))
        return false;
    // A preflight never carries the token; answering it runs nothing.
    if (isPreflight(request))
        return !trustedOriginOf(request).empty();
    return senderMayDrive(request) && carriesToken(request);
}

std::string LocalRequestGuard::trustedOriginOf(const httplib::Request& request) const
{
    // Two Origin headers count as no trusted origin. senderMayDrive still sees that an Origin is
    // present and refuses the request.
    if (request.get_header_value_count("Origin") != 1)
        return {};
    std::string origin = request.get_header_value("Origin");
    return origins_.containsOrigin(origin) ? origin : std::string();
}

bool LocalRequestGuard::senderMayDrive(const httplib::Request& request) const
{
    if (request.has_header("Origin"))
        return !trustedOriginOf(request).empty();
    // Without an Origin (a GET by <img>, a link or a navigation) the browser
    // still says whether another site asked: "none" is the cashier's own doing.
    if (!request.has_header("Sec-Fetch-Site"))
        return true;
    // "same-site" and "cross-site" are refused, and so is a repeated header.
    const std::string site = request.get_header_value("Sec-Fetch-Site");
    return request.get_header_value_count("Sec-Fetch-Site") == 1 && (site == "same-origin" || site == "none");
}

bool LocalRequestGuard::carriesToken(const httplib::Request& request) const
{
    if (token_.empty())
        return true;
    // The token must come in exactly one header; a repeated header is refused even if one copy
    // matches.
    return request.get_header_value_count(kTokenHeader) == 1 &&
           equalInConstantTime(request.get_header_value(kTokenHeader), token_);
}
