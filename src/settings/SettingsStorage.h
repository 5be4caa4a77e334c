#pragma once
// A settings file on disk, read and replaced whole. A read never waits on the
// file and never takes a file it cannot read for an empty one; a replace never
// leaves the file cut short.

#include <QString>
#include <string>

namespace settings_storage {

struct FileBytes {
    // Unreadable: there is something at the path, but no regular file that could be read.
    enum class State { Missing, Unreadable, Read };
    State state = State::Missing;
    std::string bytes;
};

FileBytes read(const QString& path);

// Writes the bytes to a new file beside the old one and renames it over it, with
// the old file's mode and, where the writer may give it, its group; a new file
// is for its user and group only. False when that cannot be done; the old file
// stays as it was.
bool replace(const QString& path, const std::string& bytes);

}  // namespace settings_storage
