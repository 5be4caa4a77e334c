#pragma once
// What every libcurl request of this folder starts from: the library set up
// once per process and an easy handle that frees itself.

#include <curl/curl.h>
#include <memory>

namespace http_fetch {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// A new handle; throws FetchError when libcurl cannot give one.
EasyHandle newEasyHandle();

}  // namespace http_fetch
