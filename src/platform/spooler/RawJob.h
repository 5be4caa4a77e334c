#pragma once
// A raw print job: bytes the printer gets exactly as given, with no filter in
// between (a drawer kick, printer commands).

#include <string>
#include <string_view>

namespace spooler {

// Sends `bytes` as one raw job named `utf8Title` to `destination` on the
// scheduler. True when the scheduler took the whole job; false when there is no
// such destination, the scheduler cannot be reached or stops answering (within
// a few seconds), or it refuses the job.
bool printRaw(const std::string& destination, const std::string& utf8Title, std::string_view bytes);

}  // namespace spooler
