#pragma once
// Finds the program that a command line names, in the order the host has always
// used: its own folder, the current folder, then each folder of PATH. The first
// two are searched only when trusted_folder::IsTrusted lets them: the page can
// change the current folder to any folder, and a program put there by someone
// else must not stand in for the system's program of that name.

#include <string>

namespace program_lookup {

// Full path of an executable regular file, or "" when there is none. A name with
// a "/" is taken as a path (relative to the current folder) and not searched:
// the page asked for that very file. Empty and relative PATH entries are skipped.
// `programFolder` ends with a separator. Paths are in the file system's encoding.
std::string FindProgram(const std::string& name, const std::string& programFolder);

}  // namespace program_lookup
