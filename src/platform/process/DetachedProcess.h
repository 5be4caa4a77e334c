#pragma once
// Starts a program and lets it run on its own.

#include <string>

namespace detached_process {

// Starts the program a command line names (looked up as program_lookup does) in
// the current folder, without waiting and without keeping it as a child. False
// when there is no such program or it cannot be started. UTF-8 texts.
bool StartDetached(const std::string& commandLine, const std::string& programFolder);

}  // namespace detached_process
