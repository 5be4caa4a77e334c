#pragma once
// Starts a program and lets it run on its own.

#include <string>
#include <sys/types.h>
#include <vector>

namespace detached_process {

// Starts the program a command line names (looked up as program_lookup does) in
// the current folder, without waiting for it. False when there is no such
// program or it cannot be started. UTF-8 texts.
bool StartDetached(const std::string& commandLine, const std::string& programFolder);

// The same, giving the new process's id; 0 when nothing was started.
pid_t StartDetachedProcess(const std::string& commandLine, const std::string& programFolder);

// Whether the process still runs (a started program that has ended does not).
bool IsRunning(pid_t pid);

// Starts the program at `path` with `arguments` (its name first) the same way.
bool StartProgram(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace detached_process
