#pragma once
// Sessions kept between requests, each with the connections it holds open
// (HTTP keep-alive): a request that takes one reaches a server it reached
// before without connecting again. A session taken is as a new one would be
// (CurlSession::startOver), its guards included; only its connections carry
// over. Requests on any thread take and give back.

#include "platform/http/CurlSession.h"

#include <memory>
#include <mutex>
#include <vector>

namespace http_fetch {

class SessionPool;

// Gives a session back to its pool when the request is done with it; without a pool, frees it.
struct ReturnToPool {
    SessionPool* pool = nullptr;
    void operator()(CurlSession* session) const;
};

using PooledSession = std::unique_ptr<CurlSession, ReturnToPool>;

class SessionPool {
public:
    // At most `mostKept` idle sessions are kept; one given back beyond them closes.
    explicit SessionPool(size_t mostKept);
    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // The session given back last, ready for a new request, or a new one when
    // none is idle. It goes back when the PooledSession is let go. Throws FetchError when libcurl cannot give a handle.
    PooledSession take();
    // A session of its own for `pool`, or one freed after its request when `pool` is null.
    static PooledSession takeFrom(SessionPool* pool);
    // Closes the idle sessions and their connections.
    void clear();

private:
    friend struct ReturnToPool;
    void giveBack(std::unique_ptr<CurlSession> session);

    const size_t mostKept_;
    std::mutex lock_;
    std::vector<std::unique_ptr<CurlSession>> idle_;  // the last given back at the end
};

}  // namespace http_fetch
