/*
 * A process-wide multiset of ports guarded by one mutex, so servers on any thread can add and
 * remove while request threads check.
 */
#include "platform/http/ListeningPorts.h"

#include <mutex>
#include <set>

namespace http_fetch {

namespace {

// Server threads start and stop servers while request threads ask.
std::mutex& portsLock()
{
    static std::mutex lock;
    return lock;
}

std::multiset<int>& ports()
{
    static std::multiset<int> listening;
    return listening;
}

}  // namespace

void ListeningPorts::add(int port)
{
    const std::lock_guard<std::mutex> hold(portsLock());
    ports().insert(port);
}

void ListeningPorts::remove(int port)
{
    const std::lock_guard<std::mutex> hold(portsLock());
    // Only one copy is erased: a port added twice stays listed until it is removed twice. An
    // unlisted port is ignored.
    const auto found = ports().find(port);
    if (found != ports().end())
        ports().erase(found);
}

bool ListeningPorts::contains(int port)
{
    const std::lock_guard<std::mutex> hold(portsLock());
    return ports().count(port) > 0;
}

}  // namespace http_fetch
