#pragma once
// Which requests the local command server serves. It listens on 127.0.0.1 only,
// yet every browser on the till reaches that address too: a page of any site
// could run commands with an <img>, a form or a fetch, and a site that rebinds
// its name to 127.0.0.1 could even read the replies. Browsers say on whose
// behalf they send (Host, Origin, Sec-Fetch-Site); the till's own programs send
// none of that and are served as before.
//
// Refused: a Host that is not a loopback name or address with the server's
// port; an Origin that is not trusted; a Sec-Fetch-Site other than "same-origin"
// or "none" (a page of another site, or a link) without a trusted Origin; and,
// when pos.ini sets a token, a request without it. A request without a Host
// header (HTTP/1.0 programs) passes the Host check: every browser sends one.

#include "common/TrustedOrigins.h"

#include <string>

namespace httplib {
struct Request;
}  // namespace httplib

class LocalRequestGuard {
public:
    // The header that carries the token; header only, so it stays out of URLs,
    // browser histories and the page's form fields.
    static constexpr const char* kTokenHeader = "X-Till-Token";

    // No trusted origin and no token: the till's own programs only.
    LocalRequestGuard() = default;
    // An empty `utf8Token` asks for none.
    LocalRequestGuard(TrustedOrigins origins, std::string utf8Token);

    // A browser asking before a request whether a page may send it.
    static bool isPreflight(const httplib::Request& request);

    // Whether a request to the server on `port` may reach the command channel,
    // or, for a preflight, be answered.
    bool admits(const httplib::Request& request, int port) const;

    // The request's Origin when it is trusted, for Access-Control-Allow-Origin; else empty.
    std::string trustedOriginOf(const httplib::Request& request) const;

private:
    bool senderMayDrive(const httplib::Request& request) const;
    bool carriesToken(const httplib::Request& request) const;

    TrustedOrigins origins_;
    std::string token_;
};
