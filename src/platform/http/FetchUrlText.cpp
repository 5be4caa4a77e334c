/*
 * Fetches a URL's body with a bare libcurl easy handle. libcurl is set up once for the process,
 * and the body is gathered through a write callback. Any transfer error becomes a FetchError, and
 * the HTTP status is never looked at.
 */
#include "platform/http/FetchUrlText.h"

#include <curl/curl.h>
#include <memory>

namespace http_fetch {

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    // Returning anything other than size * count would make libcurl end the transfer with a write
    // error.
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void initialiseOnce()
{
    // The function-local static runs curl_global_init once, thread-safely, and keeps its outcome:
    // after a failure every later call throws without trying again.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw FetchError("libcurl could not be initialised");
}

}  // namespace

std::string FetchUrlText(const std::string& address, long timeoutMs)
{
    initialiseOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw FetchError("libcurl could not make a request");
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        throw FetchError(*error ? error : curl_easy_strerror(result));
    return body;
}

}  // namespace http_fetch
