#include "platform/http/CookieStore.h"

#include <array>
#include <mutex>

namespace http_fetch {

namespace {

// libcurl locks each kind of shared data on its own.
std::array<std::mutex, CURL_LOCK_DATA_LAST>& locks()
{
    static std::array<std::mutex, CURL_LOCK_DATA_LAST> kinds;
    return kinds;
}

void lock(CURL*, curl_lock_data data, curl_lock_access, void*) { locks()[size_t(data)].lock(); }

void unlock(CURL*, curl_lock_data data, void*) { locks()[size_t(data)].unlock(); }

CURLSH* sharedCookies()
{
    // Never cleaned up: a handle still using it at exit would find it gone.
    static CURLSH* share = [] {
        CURLSH* made = curl_share_init();
        if (made) {
            curl_share_setopt(made, CURLSHOPT_LOCKFUNC, &lock);
            curl_share_setopt(made, CURLSHOPT_UNLOCKFUNC, &unlock);
            curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        return made;
    }();
    return share;
}

}  // namespace

void CookieStore::attach(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine on, reading no file
    if (CURLSH* share = sharedCookies())
        curl_easy_setopt(curl, CURLOPT_SHARE, share);
}

}  // namespace http_fetch
