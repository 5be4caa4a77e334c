/*
 * Posts the work to a QObject made on the main thread and polls its future every 50 ms. Because of
 * that polling, a stop set from another thread ends the wait within about that interval.
 */
#include "bridge/MainThreadCall.h"

#include <QMetaObject>
#include <chrono>
#include <future>

MainThreadCall::MainThreadCall() : mainThreadContext_(std::make_unique<QObject>()) {}

MainThreadCall::~MainThreadCall() = default;

bool MainThreadCall::runAndWait(std::function<void()> work)
{
    if (stopping_)
        return false;
    // The promise is shared because the posted lambda may still run after this call has returned
    // false.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    QMetaObject::invokeMethod(
        mainThreadContext_.get(),
        [work = std::move(work), finished] {
            try {
                work();
            } catch (...) {
            }
            // The promise is set after the catch, so the waiter wakes even when the work throws.
            finished->set_value();
        },
        Qt::QueuedConnection);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (stopping_)
            return false;
    }
    return true;
}
