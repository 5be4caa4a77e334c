#include "settings/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace private_folder {

namespace {

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// O_NOFOLLOW only guards the last part of a path without a trailing slash.
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string checkOpened(int fd, const std::string& path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return path + ": " + std::strerror(errno);
    if (status.st_uid != ::geteuid())
        return path + " belongs to user " + std::to_string(status.st_uid) + ", not to this user (" +
               std::to_string(::geteuid()) + ")";
    if ((status.st_mode & 077) != 0)
        return path + " lets other users in (mode " + octal(status.st_mode) + "); it must be 0700";
    return {};
}

}  // namespace

// Checked through the descriptor that opened it without following links, so
// what passes is the folder at the path itself, never a link's target.
std::string secure(const std::string& givenPath)
{
    const std::string path = withoutTrailingSlashes(givenPath);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create " + path + ": " + std::strerror(errno);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const bool notAFolder = errno == ELOOP || errno == ENOTDIR;
        return path + (notAFolder ? " is not a folder (a link or a file is in its place)"
                                  : ": " + std::string(std::strerror(errno)));
    }
    const std::string problem = checkOpened(fd, path);
    ::close(fd);
    return problem;
}

}  // namespace private_folder
