/*
 * Counts holders inside and callers waiting under one mutex. enter admits at once below
 * mostAtOnce; otherwise the caller queues on the condition variable until a leave frees a place,
 * close wakes everyone, or the deadline passes.
 */
#include "transfers/ForwardGate.h"

ForwardGate::ForwardGate(int mostAtOnce, int mostWaiting) : mostAtOnce_(mostAtOnce), mostWaiting_(mostWaiting) {}

bool ForwardGate::enter(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (closed_)
        return false;
    if (inside_ < mostAtOnce_) {
        ++inside_;
        return true;
    }
    if (waiting_ >= mostWaiting_)
        return false;
    ++waiting_;
    const bool free = changed_.wait_until(hold, deadline, [this] { return closed_ || inside_ < mostAtOnce_; });
    --waiting_;
    // closed_ is checked again because a close wakes waiters even when a place is free.
    if (!free || closed_)
        return false;
    ++inside_;
    return true;
}

void ForwardGate::leave()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        --inside_;
    }
    changed_.notify_all();
}

void ForwardGate::close()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        closed_ = true;
    }
    changed_.notify_all();
}

void ForwardGate::open()
{
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = false;
}
