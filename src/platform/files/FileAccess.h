#pragma once
// Who may reach the till's own files (settings, the registry store, the log):
// the till's user and its group, never the other users of the machine, who
// would read the local command token or what pages keep in the registry.

#include <string>
#include <sys/types.h>

namespace file_access {

// The mode of a settings file the host makes: the group reads, as a second
// till user's host must; it writes nothing, as a write replaces the file whole.
constexpr mode_t kSettingsMode = 0640;
// The mode of a file every till user of the group writes.
constexpr mode_t kSharedMode = 0660;

// Takes every permission of others from the open file; the owner's and the
// group's stay. Nothing changes where this process may not change the mode.
void withholdFromOthers(int fd);

// Creates the file at `path` with exactly `mode`, whatever the umask, unless
// something is there already (a link too). True when it made the file.
bool createWithMode(const std::string& path, mode_t mode);

}  // namespace file_access
