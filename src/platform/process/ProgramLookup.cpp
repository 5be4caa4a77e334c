/*
 * Resolves a program name to a path. A name with a slash is checked as given. Otherwise the
 * program folder and the current folder are tried, each only when trusted, and then the absolute
 * PATH entries in order.
 */
#include "platform/process/ProgramLookup.h"

#include "platform/process/TrustedFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace program_lookup {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    // Only a regular file the host may execute counts; stat follows links, so a link to such a
    // file counts too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string currentFolder()
{
    char buffer[4096];
    // The folder ends with a separator so the name can be appended; if getcwd fails, "./" is used
    // instead.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) + "/" : std::string("./");
}

}  // namespace

std::string FindProgram(const std::string& name, const std::string& programFolder)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? name : std::string();

    for (const std::string& folder : {programFolder, currentFolder()})
        if (!folder.empty() && isExecutableFile(folder + name) && trusted_folder::IsTrusted(folder))
            return folder + name;

    const char* path = std::getenv("PATH");
    // Without PATH, a fixed list of system folders is searched.
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty or relative entry would stand for the current folder or one
        // below it, which only the trusted-folder check above may let in.
        if (!folder.empty() && folder.front() == '/') {
            if (folder.back() != '/')
                folder += '/';
            if (isExecutableFile(folder + name))
                return folder + name;
        }
        // A trailing ':' yields one more, empty, entry, which is skipped; start then passes size()
        // and the loop ends.
        start = end + 1;
    }
    return {};
}

}  // namespace program_lookup
