#pragma once
// The one way the host starts another program.
//
// The host is a browser: it holds dozens of descriptors (the engine's IPC
// sockets, shared memory, cache and Local Storage files) and ignores SIGPIPE.
// A started program gets standard input, output and error and nothing else of
// that: every other descriptor is closed in it, so it cannot reach the
// browser's files and the engine's helper processes end with the host even
// while the program runs on. Its signals are as a shell would start it: every
// disposition at its default (an ignored one would survive into the program,
// and "yes | head -n 1" would then end in "Broken pipe" instead of quietly) and
// none blocked.

#include <string>
#include <sys/types.h>
#include <vector>

namespace program_start {

struct Options {
    // When not -1, standard output and standard error both go to this descriptor.
    int output = -1;
    // The program leads a session of its own, apart from the host's terminal
    // and the signals sent to the host's process group.
    bool newSession = false;
};

// Starts the program at `path` with `arguments` (its name first) in the current
// folder with the host's environment and returns its process id; the caller
// waits for it. Throws std::system_error with the reason when it cannot start.
// UTF-8 texts.
pid_t Start(const std::string& path, const std::vector<std::string>& arguments, const Options& options);

}  // namespace program_start
