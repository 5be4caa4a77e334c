#pragma once
// The system's process list, read from /proc.

#include <string>
#include <sys/types.h>
#include <vector>

namespace process_table {

// Full path of the executable of a running process ("" when it cannot be read).
std::string executableOf(pid_t pid);

// Full path of this process's executable.
std::string ownExecutable();

// This process's own command-line arguments, the program name first, as the
// system started it (the application object drops the options it takes itself).
std::vector<std::string> ownArguments();

// Ids of the processes whose executable path equals `path` (ASCII letters
// compared without case), in the order of the process list.
std::vector<pid_t> processesOfExecutable(const std::string& path);

// Terminates every process of that executable, the last listed first. When the
// walk reaches this process, it exits with code 0 and the rest are left running.
void KillProcessesOfExecutable(const std::string& path);

}  // namespace process_table
