#pragma once
// A connection to the CUPS scheduler that gives up instead of hanging: a
// scheduler that cannot be reached, or accepts and never answers, costs the
// caller a few seconds rather than the minute libcups would wait.

#include <cups/cups.h>
#include <memory>

namespace spooler {

using SchedulerConnection = std::unique_ptr<http_t, decltype(&httpClose)>;

// The scheduler CUPS is configured for (CUPS_SERVER, client.conf, the local
// socket); empty when it cannot be reached.
SchedulerConnection connectToScheduler();

}  // namespace spooler
