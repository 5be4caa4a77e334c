#pragma once
// Folders the host keeps its files in, as code-page texts with a trailing separator.

#include <string>

namespace host_paths {

// TMPDIR, or /tmp, with a trailing separator.
std::string SystemTempFolder();

// The folder of the host's executable, with a trailing separator.
std::string ProgramFolder();

}  // namespace host_paths
