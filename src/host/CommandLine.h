#pragma once
// The host's own command-line switches, answered before any window or display
// is needed: "--version" and "--help". Any other argument belongs to the page
// (pos_run's p1 to p4) or to Chromium.

#include <optional>
#include <string>
#include <vector>

namespace command_line {

// The text "--version" prints: "tillhost <version>".
std::string versionText();

// The text "--help" prints: what the host reads and writes and the environment it honours.
std::string helpText();

// When the arguments ask for the version or the help, prints it to standard
// output and gives the exit code; otherwise nothing.
std::optional<int> answer(const std::vector<std::string>& arguments);

}  // namespace command_line
