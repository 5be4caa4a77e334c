#pragma once
// Work that worker threads hand to the main thread, run there one item at a
// time in the order it came, each caller waiting for its own item. Unlike
// taking turns on a lock around MainThreadCall, the main thread goes from one
// item straight to the next: no item waits for the previous caller to wake up
// and let go. An item that lets the main thread run other events (a message
// box) still holds back the items after it until it has returned. As with
// MainThreadCall, the main thread must not wait for a worker while that
// worker waits here: stopping first ends every wait.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class MainThreadQueue {
public:
    // Create on the main thread: that is where the work runs.
    MainThreadQueue();
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Runs `work` on the main thread after the items before it and returns
    // once it has run; an exception it throws is swallowed there. False, at
    // once or while waiting, after stopWaiting(): the work may still run
    // later, so it must own what it uses.
    bool runAndWait(std::function<void()> work);

    // Every wait ends now and later calls return false, until allowWaiting().
    void stopWaiting() { stopping_ = true; }
    void allowWaiting() { stopping_ = false; }

private:
    struct Item {
        std::function<void()> work;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared with the call posted to the main thread, which may outlive the
    // queue when an item's nested event loop sees it destroyed.
    struct Waiting {
        std::mutex lock;
        std::deque<std::shared_ptr<Item>> items;
        bool wakePosted = false;  // a run of the items is on its way or under way
        bool running = false;     // main thread only
        std::shared_ptr<Item> takeNext();
        void runAll();  // main thread
    };

    std::unique_ptr<QObject> mainThreadContext_;
    std::shared_ptr<Waiting> waiting_;
    std::atomic<bool> stopping_{false};
};
