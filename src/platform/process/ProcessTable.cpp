/*
 * Reads the process list from /proc. Numeric entries give the ids, and each process's exe link
 * gives its executable path. Paths are matched without ASCII case to find, or kill, every instance
 * of a program.
 */
#include "platform/process/ProcessTable.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace process_table {
namespace {

std::string upperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

// Ids come out ascending; if /proc cannot be opened, the list is empty.
std::vector<pid_t> allProcesses()
{
    std::vector<pid_t> pids;
    DIR* dir = opendir("/proc");
    if (!dir)
        return pids;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!std::all_of(name, name + std::char_traits<char>::length(name),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        pids.push_back(static_cast<pid_t>(std::strtol(name, nullptr, 10)));
    }
    closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace

std::string executableOf(pid_t pid)
{
    if (pid <= 0)
        return {};
    char buffer[PATH_MAX];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminator, so exactly n bytes are taken. A link that cannot be read, for
    // example because the process has ended, gives an empty path.
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    // A replaced or deleted executable still names its old path.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::string ownExecutable() { return executableOf(getpid()); }

std::vector<std::string> ownArguments()
{
    std::vector<std::string> arguments;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    // Arguments are NUL-separated. The trailing NUL ends the stream without adding an empty last
    // entry, while an empty argument in the middle is kept.
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

std::vector<pid_t> processesOfExecutable(const std::string& path)
{
    // Both sides are folded with upperAscii, so /opt/Till/HOST and /opt/till/host match.
    const std::string wanted = upperAscii(path);
    std::vector<pid_t> found;
    for (pid_t pid : allProcesses()) {
        std::string exe = executableOf(pid);
        if (!exe.empty() && upperAscii(exe) == wanted)
            found.push_back(pid);
    }
    return found;
}

void KillProcessesOfExecutable(const std::string& path)
{
    const pid_t self = getpid();
    auto pids = processesOfExecutable(path);
    // The highest id is handled first. When the walk reaches this process's own id, it exits at
    // once, so the lower ids are never signalled.
    for (auto it = pids.rbegin(); it != pids.rend(); ++it) {
        if (*it == self)
            _exit(0);
        kill(*it, SIGKILL);  // failures are of no interest
    }
}

}  // namespace process_table
