#pragma once
// The cookies of the host's own requests, in memory for as long as the host
// runs: a cookie one answer sets goes back with every later request that keeps
// cookies (a download, a template update), as a browser would send it. Shared
// by requests on any thread.

#include <curl/curl.h>

namespace http_fetch {

class CookieStore {
public:
    // Gives `curl` the store: it sends what the store holds and keeps what it is sent.
    static void attach(CURL* curl);
};

}  // namespace http_fetch
