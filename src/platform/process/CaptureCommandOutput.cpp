/*
 * Splits a command line, finds its program, starts it with output and errors on one pipe, reads
 * that pipe until the program ends, and makes every line end CR LF. Pipe owns both descriptors, so
 * each exit path closes them. The host's copy of the write end has to be closed right after the
 * start, or reading would never see the pipe's end.
 */
#include "platform/process/CaptureCommandOutput.h"

#include "platform/process/CommandLine.h"
#include "platform/process/ProgramLookup.h"
#include "platform/process/ProgramStart.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace command_output {

namespace {

class Pipe {
public:
    Pipe()
    {
        // With O_CLOEXEC a program started through exec does not inherit these descriptors unless
        // they are duplicated onto others.
        if (pipe2(fds_, O_CLOEXEC) != 0)
            throw StartError(std::strerror(errno));
    }
    ~Pipe()
    {
        closeWriteEnd();
        if (fds_[0] >= 0)
            close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeWriteEnd()
    {
        if (fds_[1] >= 0)
            close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

pid_t startWithOutputOn(const Pipe& pipe, const std::string& program, const std::vector<std::string>& arguments)
{
    try {
        return program_start::Start(program, arguments, {pipe.writeEnd(), false});
    } catch (const std::system_error& error) {
        // The start failure is reported as a StartError with the system's text, like the other
        // failures here.
        throw StartError(std::strerror(error.code().value()));
    }
}

// Appends what the pipe holds now; false once the pipe reports its end.
bool readAvailable(int fd, std::string& output)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        // EAGAIN means the pipe is open but empty for now; any other error ends reading as the
        // pipe's end does.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Reads until the program has ended and the pipe is empty. A program that
// leaves a child holding the pipe open does not keep the host waiting after the
// program itself has ended.
std::string collectOutput(int fd, pid_t pid)
{
    // Non-blocking, so reading an empty pipe returns at once instead of waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string output;
    bool ended = false;
    while (true) {
        pollfd watch{fd, POLLIN, 0};
        // Waits up to 50 ms for data while the program runs; once it has ended, one last pass
        // reads what is left without waiting and then stops, even if the pipe is still open.
        poll(&watch, 1, ended ? 0 : 50);
        const bool open = readAvailable(fd, output);
        if (!open || ended)
            break;
        int status = 0;
        // Checked after reading, so output written just before the program ended is still read on
        // the next pass.
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    // The pipe reached its end while the program was still running: waiting here reaps it so no
    // zombie is left.
    if (!ended) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    return output;
}

}  // namespace

std::string CaptureCommandOutput(const std::string& commandLine, const std::string& programFolder)
{
    const std::vector<std::string> arguments = command_line::Split(commandLine);
    // An empty command line and a program that cannot be found both report ENOENT's text.
    if (arguments.empty())
        throw StartError(std::strerror(ENOENT));
    const std::string program = program_lookup::FindProgram(arguments.front(), programFolder);
    if (program.empty())
        throw StartError(std::strerror(ENOENT));

    Pipe pipe;
    const pid_t pid = startWithOutputOn(pipe, program, arguments);
    pipe.closeWriteEnd();
    return NormaliseLineEnds(collectOutput(pipe.readEnd(), pid));
}

std::string NormaliseLineEnds(const std::string& raw)
{
    std::string lines;
    // Leaves room for some added CRs beyond the raw size.
    lines.reserve(raw.size() + raw.size() / 16 + 2);
    size_t i = 0;
    // Empty input gives empty output.
    while (i < raw.size()) {
        const size_t end = raw.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            lines.append(raw, i, std::string::npos);
            lines += "\r\n";
            break;
        }
        lines.append(raw, i, end - i);
        lines += "\r\n";
        // Example: "a\rb\n\r\nc" gives "a\r\nb\r\n\r\nc\r\n"; "\n\r" counts as two line ends.
        i = end + ((raw[end] == '\r' && end + 1 < raw.size() && raw[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace command_output
