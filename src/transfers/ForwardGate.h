#pragma once
// How many relay forwards run at once, and how many callers may queue for one.
// A forward may wait long for a service that hangs; were forwards bounded
// only by the connection threads, callers of a hung service would take every
// thread and a request that needs no forward would wait behind them.

#include <chrono>
#include <condition_variable>
#include <mutex>

class ForwardGate {
public:
    using Clock = std::chrono::steady_clock;

    ForwardGate(int mostAtOnce, int mostWaiting);

    // True once a place is had. False at once when `mostWaiting` callers wait
    // already, or when `deadline` passes or the gate closes before a place is free.
    bool enter(Clock::time_point deadline);
    void leave();
    // Every wait ends and enter() fails until open().
    void close();
    void open();

private:
    const int mostAtOnce_;
    const int mostWaiting_;
    std::mutex lock_;
    std::condition_variable changed_;
    int inside_ = 0;
    int waiting_ = 0;
    bool closed_ = false;
};
