#pragma once
// An HTTP GET of a whole body, into memory or handed on piece by piece as it
// arrives, on the calling thread, with hooks that let a window show progress
// and keep its events running meanwhile.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace http_fetch {

class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr long kDefaultTimeoutMs = 10000;

struct GetOptions {
    long timeoutMs = 0;  // for the whole transfer; 0 waits as long as it takes
    // Fails once the server has sent nothing for this long (checked about
    // once a second); also the most a connection may take. 0 waits as long as it takes.
    long silenceLimitMs = 0;
    bool followRedirects = false;     // at most five, http and https only, within the first scheme, host and port
    bool useEnvironmentProxy = true;  // http_proxy, https_proxy, no_proxy; else never a proxy
    bool cookies = false;             // the host's cookie store (CookieStore): sent, and added to from every answer
    bool http1_1 = false;             // never a newer protocol, even where https could have one
    std::string userAgent;            // none sent when empty
    std::string accept;               // the Accept header; none sent when empty
    // When the final answer's headers are in: its announced size, -1 when unknown.
    std::function<void(std::int64_t expected)> onBegin;
    // Each piece of the body as it arrives; when set, GetResult::body stays empty.
    std::function<void(const char* data, std::size_t size)> onBodyPiece;
    // After each piece of the body: the bytes received so far.
    std::function<void(std::int64_t received)> onProgress;
    // At least every 100 ms while the transfer waits for the network.
    std::function<void()> whileWaiting;
};

struct GetResult {
    long status = 0;   // the final answer's HTTP status
    std::string body;  // empty when GetOptions::onBodyPiece took the body
};

// Throws FetchError when the server cannot be reached, the time limit passes
// or a hook throws; an answer of any status is a result.
GetResult HttpGet(const std::string& address, const GetOptions& options);

// The body of a GET of `address`, whatever the status, as the bytes arrived.
// The proxy comes from the environment, no agent name or extra header is sent
// and redirects are not followed.
std::string FetchUrlText(const std::string& address, long timeoutMs = kDefaultTimeoutMs);

}  // namespace http_fetch
