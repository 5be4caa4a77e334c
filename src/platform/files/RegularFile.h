#pragma once
// Reading a whole file that must be a regular one. A named pipe at the path
// would hold the host until a writer came, a device such as /dev/zero never
// ends, and opening a serial port alone can change its lines: so the path's
// status is checked before anything is opened, and the opened descriptor once
// more (opened with O_NONBLOCK, so a pipe put there in between cannot make
// the open wait either).

#include <string>

namespace regular_file {

struct Contents {
    enum class State {
        Missing,     // nothing at the path
        Folder,      // a folder at the path
        Unreadable,  // something at the path that is no regular file, or cannot be read
        Read,
    };
    State state = State::Missing;
    std::string bytes;  // the whole file when Read
    int error = 0;      // errno of the failure when Unreadable, 0 for a file of another kind
};

Contents read(const std::string& path);

}  // namespace regular_file
