/*
 * Works out the host's temporary and program folders as code-page paths ending in a separator. The
 * temporary folder is chosen from the environment, and it must pass the private-folder check
 * before it is returned.
 */
#include "settings/HostPaths.h"

#include "common/Codec.h"
#include "settings/PrivateFolder.h"
#include "platform/process/ProcessTable.h"

#include <cstdlib>
#include <unistd.h>

namespace host_paths {

namespace {

std::string environmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string chooseTempFolder()
{
    // An unset or empty TMPDIR falls through to the next choice.
    if (const std::string tmp = environmentText("TMPDIR"); !tmp.empty())
        return tmp;
    if (const std::string runtime = environmentText("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime + "/tillhost";
    return "/tmp/tillhost-" + std::to_string(::geteuid());
}

}  // namespace

std::string SystemTempFolder()
{
    std::string folder = chooseTempFolder();
    if (const std::string problem = private_folder::secure(folder); !problem.empty())
        throw TempFolderError("the temporary folder cannot be used: " + problem);
    if (folder.back() != '/')
        folder += '/';
    return codec::utf8ToAnsi(folder);
}

std::string ProgramFolder()
{
    std::string exe = process_table::ownExecutable();
    // The + 1 keeps the trailing slash; with no slash, npos + 1 wraps to 0 and the result is
    // empty.
    return codec::utf8ToAnsi(exe.substr(0, exe.rfind('/') + 1));
}

}  // namespace host_paths
