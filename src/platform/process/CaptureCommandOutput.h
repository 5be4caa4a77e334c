#pragma once
// Runs a command line without a shell and collects what it writes.

#include <stdexcept>
#include <string>

namespace command_output {

// Raised when the pipe cannot be made or the program cannot be started; the
// text is the system's message.
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts the program the command line names (looked up as program_lookup does)
// in the current folder as program_start does, with standard output and
// standard error on one pipe and standard input inherited, and reads the pipe while it runs, so output of
// any size never blocks it. Returns once the program has ended and the pipe is
// drained: empty when nothing was written, otherwise every line ended by CR LF
// (CR LF, a lone CR and a lone LF all end a line). Texts are in the file
// system's encoding (UTF-8); the output bytes are returned as written.
std::string CaptureCommandOutput(const std::string& commandLine, const std::string& programFolder);

// The line ends of `raw` made CR LF, as described above.
std::string NormaliseLineEnds(const std::string& raw);

}  // namespace command_output
