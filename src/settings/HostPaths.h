#pragma once
// Folders the host keeps its files in, as code-page texts with a trailing separator.

#include <stdexcept>
#include <string>

namespace host_paths {

// Thrown when the host's temporary folder is one other users can reach or
// plant; what() says why, in UTF-8.
class TempFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host's own temporary folder, with a trailing separator: $TMPDIR when set,
// else "tillhost" in $XDG_RUNTIME_DIR when that is set, else /tmp/tillhost-<uid>.
// Created 0700 when missing; throws TempFolderError when it is not a folder of
// this user's alone. There is no falling back to another folder: the host's
// terminal number and the browser's cookies live there.
std::string SystemTempFolder();

// The folder of the host's executable, with a trailing separator.
std::string ProgramFolder();

}  // namespace host_paths
