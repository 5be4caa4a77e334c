/*
 * Runs one GET through a CurlSession, so that session's loopback and redirect guards hold for it.
 * configure points libcurl's header, body and progress callbacks at one Transfer, which collects
 * the result, calls the caller's hooks and keeps the exception a hook throws. perform either
 * blocks in one call or drives a multi handle in 100 ms slices so whileWaiting runs between them.
 * HttpGet rethrows a kept hook exception before reporting any libcurl error.
 */
#include "platform/http/HttpGet.h"

#include "platform/http/CookieStore.h"
#include "platform/http/CurlSession.h"

#include <curl/curl.h>
#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

namespace http_fetch {

namespace {

constexpr int kWaitSliceMs = 100;
constexpr long kPieceBytes = 256 * 1024;
// 256 << 20 bytes, 256 MiB: the most memory reserved up front from an announced Content-Length.
constexpr curl_off_t kMostReservedBytes = curl_off_t(256) << 20;

// What the callbacks share. A hook's exception cannot cross libcurl, so it is
// kept here, the transfer is stopped, and it is thrown again afterwards.
struct Transfer {
    CURL* curl = nullptr;
    const GetOptions* options = nullptr;
    GetResult result;
    // Set at the end of the final answer's headers, so onBegin runs once even when 1xx answers or
    // followed redirects come first.
    bool begun = false;
    std::exception_ptr hookFailure;
    // When the server last sent anything, header lines included.
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
    // The body byte count the last progress tick saw; a change means the server sent something
    // since.
    curl_off_t bodyBytesHeard = 0;
    std::int64_t bodyBytes = 0;

    void heardFromServer() { lastHeard = std::chrono::steady_clock::now(); }
    bool silentTooLong() const
    {
        // Example: with silenceLimitMs 30000 and the last byte 31 s ago this is true, and
        // onProgressTick aborts the transfer.
        return options->silenceLimitMs > 0 &&
               std::chrono::steady_clock::now() - lastHeard > std::chrono::milliseconds(options->silenceLimitMs);
    }

    bool run(const std::function<void()>& hook)
    {
        try {
            hook();
            return true;
        } catch (...) {
            hookFailure = std::current_exception();
            return false;
        }
    }
};

bool isFinalAnswer(Transfer& t)
{
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    // A 1xx answer such as 100 Continue is followed by the real answer on the same transfer.
    if (status >= 100 && status < 200)
        return false;
    return !(t.options->followRedirects && status >= 300 && status < 400);
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* target)
{
    auto& t = *static_cast<Transfer*>(target);
    t.heardFromServer();
    const size_t length = size * count;
    // libcurl passes each header line with its line ending, so a line of exactly CR LF marks the
    // end of one answer's headers.
    const bool endOfHeaders = length == 2 && data[0] == '\r' && data[1] == '\n';
    if (endOfHeaders && !t.begun && isFinalAnswer(t)) {
        t.begun = true;
        curl_off_t expected = -1;
        curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        // Room for the announced body at once, up to a limit a lying server cannot push past.
        if (expected > 0 && !t.options->onBodyPiece)
            t.result.body.reserve(size_t(std::min<curl_off_t>(expected, kMostReservedBytes)));
        // Returning 0 instead of the line's length makes libcurl stop with a write error; HttpGet
        // then rethrows the hook's exception instead of reporting that error.
        if (t.options->onBegin && !t.run([&] { t.options->onBegin(expected); }))
            return 0;
    }
    return length;
}

size_t onBodyPiece(char* data, size_t size, size_t count, void* target)
{
    auto& t = *static_cast<Transfer*>(target);
    const size_t length = size * count;
    t.bodyBytes += std::int64_t(length);
    if (!t.options->onBodyPiece)
        t.result.body.append(data, length);
    else if (!t.run([&] { t.options->onBodyPiece(data, length); }))
        return 0;
    if (t.options->onProgress && !t.run([&] { t.options->onProgress(t.bodyBytes); }))
        return 0;
    return length;
}

// libcurl calls this about once a second even while nothing arrives.
int onProgressTick(void* target, curl_off_t, curl_off_t bodyBytes, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*>(target);
    if (bodyBytes != t.bodyBytesHeard) {
        t.bodyBytesHeard = bodyBytes;
        t.heardFromServer();
    }
    // A nonzero return makes libcurl abort the transfer, which HttpGet reports as a FetchError
    // with libcurl's text.
    return t.silentTooLong() ? 1 : 0;
}

void configure(Transfer& t, const std::string& address, char* errorText)
{
    const GetOptions& o = *t.options;
    CURL* c = t.curl;
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, o.timeoutMs);
    if (o.silenceLimitMs > 0) {
        // The silence limit also caps connecting. The progress callback is switched on only here,
        // as NOPROGRESS defaults to 1 and would keep onProgressTick from being called.
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.silenceLimitMs);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgressTick);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    }
    // Larger pieces than libcurl's 16 KB: fewer hook calls for a large body.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kPieceBytes);
    if (o.http1_1)
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // An empty proxy string makes libcurl use no proxy at all, overriding http_proxy and the like
    // from the environment.
    if (!o.useEnvironmentProxy)
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    if (o.cookies)
        CookieStore::attach(c);
    if (!o.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, o.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBodyPiece);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
}

// Runs the transfer in slices so the caller's events run between them.
CURLcode perform(Transfer& t)
{
    if (!t.options->whileWaiting)
        return curl_easy_perform(t.curl);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi)
        throw FetchError("libcurl could not make a request");
    curl_multi_add_handle(multi.get(), t.curl);
    int running = 1;
    CURLcode result = CURLE_OK;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (running) {
            curl_multi_poll(multi.get(), nullptr, 0, kWaitSliceMs, nullptr);
            // A throwing whileWaiting ends the loop with the transfer still running; its exception
            // is what HttpGet reports.
            if (!t.run(t.options->whileWaiting))
                break;
        }
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    // Still running without a hook failure means curl_multi_perform failed, so the transfer is
    // reported as a receive error rather than a success.
    if (running && !t.hookFailure)
        result = CURLE_RECV_ERROR;
    // Removed before the multi handle is cleaned up, so the easy handle can still be read
    // afterwards and freed by its CurlSession.
    curl_multi_remove_handle(multi.get(), t.curl);
    return result;
}

}  // namespace

GetResult HttpGet(const std::string& address, const GetOptions& options)
{
    CurlSession session;
    CURL* curl = session.handle();
    // Declared before the transfer so the header list outlives curl_easy_perform; libcurl keeps
    // only the pointer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    if (!options.accept.empty()) {
        headers.reset(curl_slist_append(nullptr, ("Accept: " + options.accept).c_str()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    }
    Transfer transfer;
    transfer.curl = curl;
    transfer.options = &options;
    // Zeroed so that an empty buffer after a failure means libcurl wrote no detail, and
    // curl_easy_strerror supplies the text.
    char error[CURL_ERROR_SIZE] = {};
    configure(transfer, address, error);
    const CURLcode result = perform(transfer);
    if (transfer.hookFailure)
        std::rethrow_exception(transfer.hookFailure);
    if (result != CURLE_OK)
        throw FetchError(*error ? error : curl_easy_strerror(result));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.result.status);
    return std::move(transfer.result);
}

std::string FetchUrlText(const std::string& address, long timeoutMs)
{
    GetOptions options;
    options.timeoutMs = timeoutMs;
    return HttpGet(address, options).body;
}

}  // namespace http_fetch
