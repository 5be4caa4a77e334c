#pragma once
// The print spooler's default destination (CUPS): the queue a till prints to
// when nothing names another.

#include <string>

namespace spooler {

// The default destination's name as CUPS resolves it (LPDEST, PRINTER,
// lpoptions, then the scheduler's default), or empty when there is none.
// A scheduler that cannot be reached, or accepts and never answers, counts as
// none within a few seconds instead of holding the caller for a minute.
std::string DefaultDestination();

}  // namespace spooler
