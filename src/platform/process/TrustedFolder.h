#pragma once
// Whether a folder may be searched for the programs the page names. The page
// can change the host's current folder to any folder, so a program found by
// name in a folder that someone else can write would run whatever they put
// there under the host's user, in place of the system program of that name.

#include <string>

namespace trusted_folder {

// True when no one but root and the host's own (effective) user can add,
// replace or rename anything in `folder`: it and every folder above it are
// owned by one of the two, and none is writable by its group or by others.
// A folder above may be writable by others when it is sticky, as /tmp is,
// because then no one else can rename or remove what the two own inside it;
// the folder itself may not, since anyone could still add a program to it.
// Symbolic links are resolved first; false when any of it cannot be examined.
bool IsTrusted(const std::string& folder);

}  // namespace trusted_folder
