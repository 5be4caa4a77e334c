#include "platform/http/SessionPool.h"

namespace http_fetch {

void ReturnToPool::operator()(CurlSession* session) const
{
    std::unique_ptr<CurlSession> owned(session);
    if (pool)
        pool->giveBack(std::move(owned));
}

SessionPool::SessionPool(size_t mostKept) : mostKept_(mostKept) {}

PooledSession SessionPool::take()
{
    std::unique_ptr<CurlSession> session;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!idle_.empty()) {
            session = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!session)
        session = std::make_unique<CurlSession>();
    return PooledSession(session.release(), ReturnToPool{this});
}

PooledSession SessionPool::takeFrom(SessionPool* pool)
{
    return pool ? pool->take() : PooledSession(new CurlSession, ReturnToPool{});
}

void SessionPool::clear()
{
    std::vector<std::unique_ptr<CurlSession>> closing;
    std::lock_guard<std::mutex> hold(lock_);
    closing.swap(idle_);
}

// Made ready at once: what the last request pointed the handle at is gone with it.
void SessionPool::giveBack(std::unique_ptr<CurlSession> session)
{
    session->startOver();
    std::unique_lock<std::mutex> hold(lock_);
    if (idle_.size() < mostKept_) {
        idle_.push_back(std::move(session));
        return;
    }
    hold.unlock();
    session.reset();  // outside the lock: closing its connections may take a moment
}

}  // namespace http_fetch
