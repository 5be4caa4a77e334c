/*
 * Checks proxy_rules::isValid against a table of proxy settings, each named and marked as accepted
 * or refused, so that only text in the form of Chromium's proxy server switch passes.
 */
#include "platform/browser/ProxyRules.h"

#include <gtest/gtest.h>
#include <string>

TEST(ProxyRules, TakesWhatChromiumsProxyServerSwitchTakesAndNothingMore)
{
    // Each row carries a name that is streamed into the failure message, so a failing row is known
    // by its description and not by its place in the table.
    const struct {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"an address and port", "127.0.0.1:8080", true},
        {"a host name and port", "proxy.shop-1.local:3128", true},
        {"a host name alone", "proxy", true},
        {"an IPv6 address and port", "[::1]:8080", true},
        {"a proxy with its scheme", "HTTP://Proxy:80", true},
        {"a SOCKS proxy", "socks5://127.0.0.1:1080", true},
        {"rules for each kind of address", "https=secure:443;http=plain:80;socks=socks4://s:1080", true},
        {"a list to fall back along", "http=a:1,b:2,direct://", true},
        {"switches after a blank", "127.0.0.1:9 --remote-debugging-port=47222 --renderer-cmd-prefix=/p.sh", false},
        {"a switch alone", "--renderer-cmd-prefix=/p.sh", false},
        {"a host that starts like a switch", "-host:80", false},
        {"a tab", "host\t:80", false},
        {"quotes", "\"host:80\"", false},
        {"a trailing blank", "host:80 ", false},
        {"nothing", "", false},
        {"port 0", "host:0", false},
        {"a port too large", "host:65536", false},
        {"a colon without a port", "host:", false},
        {"a port without a host", ":80", false},
        {"an empty rule", "host:80;", false},
        {"a rule for an unknown kind of address", "gopher=host:1", false},
        {"a scheme no proxy speaks", "ftp://host:21", false},
        {"a scheme without a host", "http://", false},
        {"direct with a host", "direct://host", false},
        {"an unclosed IPv6 address", "[::1:80", false},
        {"a user name", "user@host:80", false},
        {"a path", "host:80/path", false},
        {"a character outside ASCII", "代理:80", false},
    };
    // EXPECT_EQ does not stop the loop, so every row is checked even after one fails. The refused
    // rows include blanks, tabs, quotes, a leading dash, and the ports 0 and 65536, so text that
    // could split into further switches fails here.
    for (const auto& c : cases)
        EXPECT_EQ(proxy_rules::isValid(c.text), c.valid) << c.name;
}
