#include "platform/http/CurlSession.h"

#include "platform/http/HttpGet.h"

namespace http_fetch {

EasyHandle newEasyHandle()
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!initialised)
        throw FetchError("libcurl could not be initialised");
    EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw FetchError("libcurl could not make a request");
    return curl;
}

}  // namespace http_fetch
