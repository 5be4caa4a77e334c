#include "platform/browser/ProxyRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace proxy_rules {

namespace {

// Keeps empty pieces: "a;;b" gives "a", "", "b", and text without the separator gives one piece.
// An empty piece reaches the checks and fails there, because the empty string is no host.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // The lengths are compared first because std::equal reads only as many characters of b as a
    // has; "HTTPS" then matches "https".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <size_t N> bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words)
{
    return std::any_of(words.begin(), words.end(), [word](std::string_view w) { return equalsIgnoreCase(word, w); });
}

bool isAll(std::string_view text, bool (*allowed)(unsigned char))
{
    return std::all_of(text.begin(), text.end(), [allowed](char c) { return allowed(static_cast<unsigned char>(c)); });
}

bool isNameCharacter(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; }
bool isAddressCharacter(unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }
bool isDigit(unsigned char c) { return std::isdigit(c) != 0; }

bool isPort(std::string_view text)
{
    // At most five digits keeps std::stoi from overflowing; "0" and "65536" still fail the range
    // check.
    if (text.empty() || text.size() > 5 || !isAll(text, isDigit))
        return false;
    const int port = std::stoi(std::string(text));
    return port >= 1 && port <= 65535;
}

// A name or IPv4 address starts with a letter or digit, so it never reads as a switch.
bool isHost(std::string_view host)
{
    // More than two characters are required, so "[]" is no address; inside the brackets only hex
    // digits, colons and dots are allowed, as in "[::1]".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return isAll(host.substr(1, host.size() - 2), isAddressCharacter);
    return !host.empty() && std::isalnum(static_cast<unsigned char>(host.front())) && isAll(host, isNameCharacter);
}

// host, host:port, [v6] or [v6]:port
bool isHostAndPort(std::string_view text)
{
    // Only a colon after the last ']' starts a port. "[::1]:8080" gives host "[::1]" and port
    // "8080"; "[::1]" alone has its colons inside the brackets and so no port. "a:b:80" splits at
    // the last colon into host "a:b", which fails isHost.
    const size_t bracket = text.rfind(']');
    const size_t colon = text.rfind(':');
    const bool hasPort = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    if (!hasPort)
        return isHost(text);
    return isHost(text.substr(0, colon)) && isPort(text.substr(colon + 1));
}

bool isProxy(std::string_view proxy)
{
    static constexpr std::array<std::string_view, 6> schemes{"http", "https", "socks", "socks4", "socks5", "quic"};
    // Without "://" the whole text is host and port; with "direct" as the scheme, nothing may
    // follow the separator.
    const size_t separator = proxy.find("://");
    if (separator == std::string_view::npos)
        return isHostAndPort(proxy);
    const std::string_view scheme = proxy.substr(0, separator);
    const std::string_view rest = proxy.substr(separator + 3);
    if (equalsIgnoreCase(scheme, "direct"))
        return rest.empty();
    return isOneOf(scheme, schemes) && isHostAndPort(rest);
}

bool isRule(std::string_view rule)
{
    static constexpr std::array<std::string_view, 4> urlSchemes{"http", "https", "ftp", "socks"};
    // A prefix such as "https=" limits the rule to one URL scheme, and the proxies follow the '='.
    // "http=" with nothing after it leaves one empty proxy, which fails.
    if (const size_t equals = rule.find('='); equals != std::string_view::npos) {
        if (!isOneOf(rule.substr(0, equals), urlSchemes))
            return false;
        rule = rule.substr(equals + 1);
    }
    const auto proxies = split(rule, ',');
    return std::all_of(proxies.begin(), proxies.end(), isProxy);
}

}  // namespace

bool isValid(std::string_view text)
{
    // A trailing ';' leaves an empty last rule, so "a:1;" is refused.
    const auto rules = split(text, ';');
    return !text.empty() && std::all_of(rules.begin(), rules.end(), isRule);
}

}  // namespace proxy_rules
