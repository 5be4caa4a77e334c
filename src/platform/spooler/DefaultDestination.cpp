/*
 * Asks a scheduler connection that gives up quickly for the default destination's name; empty when
 * neither exists.
 */
#include "platform/spooler/DefaultDestination.h"

#include "platform/spooler/SchedulerConnection.h"

namespace spooler {

std::string DefaultDestination()
{
    const SchedulerConnection http = connectToScheduler();
    if (!http)
        return {};

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::string name;
    // A null name makes cupsGetDest pick the default among the listed destinations.
    if (const cups_dest_t* chosen = cupsGetDest(nullptr, nullptr, count, dests))
        name = chosen->name;
    cupsFreeDests(count, dests);
    return name;
}

}  // namespace spooler
