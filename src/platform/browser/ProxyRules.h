#pragma once
// What may follow "--proxy-server=" on Chromium's command line.

#include <string_view>

namespace proxy_rules {

// True for rules Chromium's --proxy-server takes: rules separated by ';', each an
// optional "http=", "https=", "ftp=" or "socks=" followed by proxies separated
// by ',', each "[scheme://]host[:port]" (host a name, an IPv4 address or an
// [IPv6] address; scheme http, https, socks, socks4, socks5 or quic) or
// "direct://". Nothing else: no blanks, no quotes, nothing that starts a switch.
bool isValid(std::string_view text);

}  // namespace proxy_rules
