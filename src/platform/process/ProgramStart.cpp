#include "platform/process/ProgramStart.h"

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace program_start {

namespace {

class FileActions {
public:
    explicit FileActions(const Options& options)
    {
        posix_spawn_file_actions_init(&actions_);
        if (options.output != -1) {
            posix_spawn_file_actions_adddup2(&actions_, options.output, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions_, options.output, STDERR_FILENO);
        }
        // After the dup2s, so the descriptor they copied goes too. glibc closes
        // with close_range, or walks /proc/self/fd where the kernel lacks it.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class Attributes {
public:
    explicit Attributes(const Options& options)
    {
        posix_spawnattr_init(&attributes_);
        // Every signal, the two that glibc keeps for its threads included:
        // sigfillset leaves those out, and posix_spawn then sets them to be
        // ignored in the child, which the program would inherit through exec.
        sigset_t all;
        std::memset(&all, 0xff, sizeof all);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (options.newSession)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~Attributes() { posix_spawnattr_destroy(&attributes_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

}  // namespace

pid_t Start(const std::string& path, const std::vector<std::string>& arguments, const Options& options)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const FileActions actions(options);
    const Attributes attributes(options);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "start " + path);
    return pid;
}

}  // namespace program_start
