#pragma once
// A form POST (application/x-www-form-urlencoded) that gives the answer's body,
// or nothing at all when there is no good answer.

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <functional>

namespace http_fetch {

class SessionPool;

// One parameter, name and value as UTF-8 bytes.
using FormField = std::pair<std::string, std::string>;

// The form encoding of UTF-8 text: ASCII letters, digits and * @ . _ - $ ! ( )
// stand for themselves, a space becomes "+", every other byte "%" and two
// lower-case hexadecimal digits. The single quote is encoded too, so an encoded
// text can stand between single quotes in page script.
std::string formEncode(std::string_view utf8);

// The same rule for any bytes: ASCII letters, digits and the punctuation given
// stand for themselves, a space becomes "+", every other byte "%" and two
// hexadecimal digits in the case asked for.
std::string formEncodeBytes(std::string_view bytes, std::string_view plainPunctuation, bool upperCaseHex);

struct PostOptions {
    std::string userAgent;  // none sent when empty
    // Asked about once a second while the request waits; false gives up.
    std::function<bool()> keepGoing;
    long timeoutMs = 0;  // for the whole request, connecting included; 0 waits as long as it takes
    // Where the request's session, and with it a connection kept open, comes
    // from and goes back to; none: a new connection, closed after the request.
    SessionPool* sessions = nullptr;
};

// POSTs the fields, each as encoded name "=" encoded value, joined by "&", in
// HTTP/1.1 (on a connection of `options.sessions` where one is open to the
// server, else on a new one), never through a proxy, without following a
// redirect. The body of a 2xx answer as it arrived; empty text for anything
// else (no answer, an error status, a redirect, giving up,
// the time limit passing).
std::string PostForm(const std::string& address, const std::vector<FormField>& fields, const PostOptions& options);

// The same for a body of any kind, sent as it is with the content type given.
std::string PostBody(const std::string& address, const std::string& body, const std::string& contentType,
                     const PostOptions& options);

}  // namespace http_fetch
