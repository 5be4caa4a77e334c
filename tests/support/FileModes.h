#pragma once
// Permission bits of files the host makes, and the umask they are made under.

#include <string>
#include <sys/stat.h>

namespace test_support {

// The process's umask for as long as this lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

// The permission bits of the file at `path` (links not followed); 07777 with
// nothing there, so a missing file never passes for a private one.
inline mode_t permissionsOf(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 07777;
}

}  // namespace test_support
