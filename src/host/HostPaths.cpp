/*
 * Both paths are built as UTF-8 and turned into code-page text last.
 */
#include "host/HostPaths.h"

#include "common/Codec.h"
#include "platform/process/ProcessTable.h"

#include <cstdlib>

namespace host_paths {

std::string SystemTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && *tmp) ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return codec::utf8ToAnsi(folder);
}

std::string ProgramFolder()
{
    std::string exe = process_table::ownExecutable();
    // Adding one to rfind keeps the slash. With no slash, npos plus one wraps to zero, giving an
    // empty folder.
    return codec::utf8ToAnsi(exe.substr(0, exe.rfind('/') + 1));
}

}  // namespace host_paths
