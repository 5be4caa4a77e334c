#include "bridge/MainThreadQueue.h"

#include <QMetaObject>
#include <chrono>

MainThreadQueue::MainThreadQueue()
    : mainThreadContext_(std::make_unique<QObject>()), waiting_(std::make_shared<Waiting>())
{
}

MainThreadQueue::~MainThreadQueue() = default;

bool MainThreadQueue::runAndWait(std::function<void()> work)
{
    if (stopping_)
        return false;
    auto item = std::make_shared<Item>();
    item->work = std::move(work);
    std::unique_lock<std::mutex> hold(waiting_->lock);
    waiting_->items.push_back(item);
    if (!waiting_->wakePosted) {
        waiting_->wakePosted = true;
        QMetaObject::invokeMethod(
            mainThreadContext_.get(), [waiting = waiting_] { waiting->runAll(); }, Qt::QueuedConnection);
    }
    while (!item->finished) {
        if (stopping_)
            return false;
        item->done.wait_for(hold, std::chrono::milliseconds(50));
    }
    return true;
}

std::shared_ptr<MainThreadQueue::Item> MainThreadQueue::Waiting::takeNext()
{
    std::lock_guard<std::mutex> hold(lock);
    if (items.empty()) {
        wakePosted = false;  // the next item posts a new run
        return nullptr;
    }
    std::shared_ptr<Item> item = std::move(items.front());
    items.pop_front();
    return item;
}

void MainThreadQueue::Waiting::runAll()
{
    // No run is posted while one is under way, so a nested event loop never
    // starts the next item early; this only keeps it so.
    if (running)
        return;
    running = true;
    while (const std::shared_ptr<Item> item = takeNext()) {
        try {
            item->work();
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            item->finished = true;
        }
        item->done.notify_one();
    }
    running = false;
}
