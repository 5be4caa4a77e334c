/*
 * Resolves the folder with realpath, then checks it and every folder above it up to the root with
 * lstat. Each must be owned by root or the effective user and must not be writable by group or
 * others, except a sticky folder above.
 */
#include "platform/process/TrustedFolder.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace trusted_folder {

namespace {

bool ownedByRootOrHost(const struct stat& info) { return info.st_uid == 0 || info.st_uid == geteuid(); }

bool writableByOthers(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// `folder` is a resolved path without a trailing separator ("/" for the root).
bool isSafe(const std::string& folder, bool itself)
{
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !ownedByRootOrHost(info))
        return false;
    if (!writableByOthers(info))
        return true;
    // The sticky exception holds only for folders above: /tmp passes as the parent of /tmp/till
    // but fails as the folder itself.
    return !itself && (info.st_mode & S_ISVTX) != 0;
}

std::string resolved(const std::string& folder)
{
    char buffer[PATH_MAX];
    return realpath(folder.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

bool IsTrusted(const std::string& folder)
{
    std::string path = resolved(folder);
    if (path.empty() || !isSafe(path, true))
        return false;
    while (path != "/") {
        const size_t separator = path.find_last_of('/');
        // Drops the last part; "/a" becomes "/" because its separator is at 0.
        path.resize(separator == 0 ? 1 : separator);
        if (!isSafe(path, false))
            return false;
    }
    return true;
}

}  // namespace trusted_folder
