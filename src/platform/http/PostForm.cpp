/*
 * Builds form bodies and sends them on a pooled or one-off CurlSession. PostBody sets the request
 * up on the session's handle, acknowledges each status line at once and lets keepGoing cancel
 * through the progress callback. It turns every failure, a thrown one included, into empty text.
 * The session goes back to its pool, or is freed, when PostBody returns.
 */
#include "platform/http/PostForm.h"

#include "platform/http/SessionPool.h"

#include <cstring>

namespace http_fetch {

namespace {

std::string encodedFields(const std::vector<FormField>& fields)
{
    std::string form;
    // Example: fields ("a b", "x&y") and ("c", "") become a+b=x%26y&c=; no fields give empty text.
    for (const auto& [name, value] : fields) {
        if (!form.empty())
            form += '&';
        form += formEncode(name);
        form += '=';
        form += formEncode(value);
    }
    return form;
}

size_t keepBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// On a kept connection the system acknowledges what arrives late, hoping to
// send the acknowledgement with the next request; a server that holds the rest
// of its answer back until the first part is acknowledged (Nagle's rule, on
// every socket without TCP_NODELAY) would wait for it, about 40 ms an answer.
// So once an answer's status line is in, the acknowledgement goes out at once.
size_t acknowledgeStatusLine(char* data, size_t size, size_t count, void* session)
{
    const size_t length = size * count;
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        static_cast<const CurlSession*>(session)->acknowledgeNow();
    return length;
}

int askToGoOn(void* options, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& keepGoing = static_cast<const PostOptions*>(options)->keepGoing;
    // Nonzero aborts the transfer, so curl_easy_perform fails and PostBody returns empty text.
    return keepGoing() ? 0 : 1;
}

}  // namespace

std::string formEncodeBytes(std::string_view bytes, std::string_view plainPunctuation, bool upperCaseHex)
{
    const char* digits = upperCaseHex ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string encoded;
    // Three bytes per input byte is the longest any encoding can be.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c != 0 && plainPunctuation.find(char(c)) != std::string_view::npos);
        // Plain is tested first, so a space listed in plainPunctuation passes through unchanged
        // rather than as +.
        if (plain) {
            encoded += byte;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            // Example: byte 0xE9 gives digits[14] and digits[9], %e9 or %E9 as asked.
            encoded += digits[c >> 4];
            encoded += digits[c & 0x0F];
        }
    }
    return encoded;
}

// The single quote is not in this set, so it comes out as %27.
std::string formEncode(std::string_view utf8) { return formEncodeBytes(utf8, "*@._-$!()", false); }

std::string PostForm(const std::string& address, const std::vector<FormField>& fields, const PostOptions& options)
{
    return PostBody(address, encodedFields(fields), "application/x-www-form-urlencoded", options);
}

std::string PostBody(const std::string& address, const std::string& form, const std::string& contentType,
                     const PostOptions& options)
{
    try {
        // Taken inside the try: a session that cannot be made throws FetchError, which becomes
        // empty text.
        const PooledSession session = SessionPool::takeFrom(options.sessions);
        CURL* c = session->handle();
        std::string body;
        // Without "Expect:" curl would hold a larger body back for a 100 Continue
        // that many services never send.
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Expect:"),
                                                                            &curl_slist_free_all);
        // release() hands the list to curl_slist_append, which returns its head, so the Expect:
        // entry stays first.
        headers.reset(curl_slist_append(headers.release(), ("Content-Type: " + contentType).c_str()));
        curl_easy_setopt(c, CURLOPT_URL, address.c_str());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        // The size is set so the body is sent by length, zero bytes included; libcurl reads form
        // in place during curl_easy_perform.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(form.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        if (!options.userAgent.empty())
            curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &acknowledgeStatusLine);
        // acknowledgeStatusLine needs the session to reach the socket it opened last.
        curl_easy_setopt(c, CURLOPT_HEADERDATA, session.get());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.timeoutMs);
        if (options.keepGoing) {
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &askToGoOn);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &options);
        }
        if (curl_easy_perform(c) != CURLE_OK)
            return {};
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // A 2xx answer with an empty body gives the same empty text as a failure.
        return status >= 200 && status < 300 ? body : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace http_fetch
