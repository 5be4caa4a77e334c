#pragma once
// A plain HTTP GET of a whole body into memory.

#include <stdexcept>
#include <string>

namespace http_fetch {

class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr long kDefaultTimeoutMs = 10000;

// The body of a GET of `address`, whatever the status, as the bytes arrived.
// The proxy comes from the environment (http_proxy, https_proxy, no_proxy), no
// agent name or extra header is sent and redirects are not followed. Throws
// FetchError when the server cannot be reached or the time limit passes.
std::string FetchUrlText(const std::string& address, long timeoutMs = kDefaultTimeoutMs);

}  // namespace http_fetch
