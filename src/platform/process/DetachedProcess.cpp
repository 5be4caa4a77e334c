#include "platform/process/DetachedProcess.h"

#include "platform/process/CommandLine.h"
#include "platform/process/ProgramLookup.h"
#include "platform/process/ProgramStart.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <thread>
#include <sys/wait.h>

namespace detached_process {

namespace {

// posix_spawn cannot start a grandchild the way a double fork does, so the
// program stays the host's child while the host runs and a thread of its own
// collects it when it ends; should the host end first, it is handed on as
// any orphan is. Without a thread it has started all the same and is only
// collected when the host ends.
void collectWhenEnded(pid_t pid)
{
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
    }
}

pid_t startCollected(const std::string& path, const std::vector<std::string>& arguments)
{
    pid_t pid = 0;
    try {
        // A session of its own, as the desktop starts programs: the program
        // outlives the host and takes none of the signals sent to it.
        pid = program_start::Start(path, arguments, {-1, true});
    } catch (const std::system_error&) {
        return 0;
    }
    collectWhenEnded(pid);
    return pid;
}

}  // namespace

bool StartDetached(const std::string& commandLine, const std::string& programFolder)
{
    return StartDetachedProcess(commandLine, programFolder) != 0;
}

pid_t StartDetachedProcess(const std::string& commandLine, const std::string& programFolder)
{
    const std::vector<std::string> arguments = command_line::Split(commandLine);
    if (arguments.empty())
        return 0;
    const std::string program = program_lookup::FindProgram(arguments.front(), programFolder);
    return program.empty() ? 0 : startCollected(program, arguments);
}

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    return startCollected(path, arguments) != 0;
}

bool IsRunning(pid_t pid)
{
    // An ended program the collecting thread has not yet reaped is a zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line))
        return false;
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z';
}

}  // namespace detached_process
