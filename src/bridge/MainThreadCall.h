#pragma once
// Work that a worker thread (a server's connection thread) hands to the main
// thread and waits for, since the page, the boxes and every command belong to
// the main thread. The main thread must not wait for such a worker while it
// waits here: stopping first ends every wait, so a server can be stopped from
// the main thread without the two waiting for each other.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class MainThreadCall {
public:
    // Create on the main thread: that is where the work runs.
    MainThreadCall();
    ~MainThreadCall();

    // Runs `work` on the main thread and returns once it has run; an exception
    // it throws is swallowed there. False, at once or while waiting, after
    // stopWaiting(): the work may still run later, so it must own what it uses.
    bool runAndWait(std::function<void()> work);

    // Every wait ends now and later calls return false, until allowWaiting().
    void stopWaiting() { stopping_ = true; }
    void allowWaiting() { stopping_ = false; }

private:
    std::unique_ptr<QObject> mainThreadContext_;
    std::atomic<bool> stopping_{false};
};
