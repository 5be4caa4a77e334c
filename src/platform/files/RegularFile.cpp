/*
 * Reads a regular file whole: the path's status is checked first, then the opened descriptor, and
 * only then is it read until its end.
 */
#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regular_file {
namespace {

Contents unreadable(int error)
{
    Contents contents;
    contents.state = Contents::State::Unreadable;
    contents.error = error;
    return contents;
}

// Reads in 64 KiB blocks until end of file and retries a read a signal interrupted; any other
// error stops the reading and leaves errno for the caller.
bool readAll(int fd, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

Contents read(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        // An empty path, a missing path, or a path through something that is not a folder all
        // count as Missing rather than as an error.
        if (path.empty() || errno == ENOENT || errno == ENOTDIR)
            return {};
        return unreadable(errno);
    }
    if (S_ISDIR(info.st_mode))
        return {Contents::State::Folder, {}, 0};
    if (!S_ISREG(info.st_mode))
        return unreadable(0);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(errno);
    Contents contents{Contents::State::Read, {}, 0};
    struct stat opened {};
    // The order matters: the descriptor is checked again in case the path changed after stat,
    // O_NONBLOCK is cleared only then so reading waits as usual, and reading comes last. errno is
    // taken before close, which may change it.
    bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
              ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 && readAll(fd, contents.bytes);
    const int error = ok ? 0 : errno;
    ::close(fd);
    return ok ? contents : unreadable(error);
}

}  // namespace regular_file
