/*
 * Serves the "读取文件" and "写入文件" console commands. Each handler converts the code-page path to UTF-8
 * for the system calls and delivers the reply text through the script bridge to the message's
 * return template and variable. Reading maps the state from regular_file::read to a reply. Writing
 * creates the file exclusively, writes every byte, and removes the file again if the write or the
 * close fails. Any other failure throws std::runtime_error with the strerror text, so no answer is
 * delivered.
 */
#include "commands/files/FileCommands.h"

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "common/LineBreakCodes.h"
#include "common/Codec.h"
#include "platform/files/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Reads errno only when called, so callers that make other system calls first must restore errno
// before calling it.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Closes the descriptor it holds when destroyed; release hands the descriptor out and leaves -1,
// so the destructor skips the close.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A failed stat counts as not a folder.
bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void FileCommands::readFile(const ConsoleMessage& message)
{
    const std::string reply = readWholeFile(message.value("file"));
    bridge_.deliverValue(message.returnTemplate(), reply, message.variable());
}

void FileCommands::writeFile(const ConsoleMessage& message)
{
    const std::string reply = writeNewTextFile(message.value("file"), ExpandLineBreakCodes(message.value("content")));
    bridge_.deliverValue(message.returnTemplate(), reply, message.variable());
}

std::string FileCommands::readWholeFile(const std::string& ansiPath)
{
    const std::string path = codec::ansiToUtf8(ansiPath);
    regular_file::Contents contents = regular_file::read(path);
    switch (contents.state) {
    case regular_file::Contents::State::Missing:
    case regular_file::Contents::State::Folder: return "file does not exist";
    case regular_file::Contents::State::Read: return std::move(contents.bytes);
    // For any other state, the stored error becomes errno so that fail can report it; with no
    // error code, the path exists but is not a regular file.
    default:
        errno = contents.error;
        if (contents.error == 0)
            throw std::runtime_error("read " + path + ": not a regular file");
        fail("read " + path);
    }
}

std::string FileCommands::writeNewTextFile(const std::string& ansiPath, const std::string& bytes)
{
    const std::string path = codec::ansiToUtf8(ansiPath);
    if (path.empty())
        throw std::runtime_error("no file name");
    // O_EXCL: a file that appears meanwhile is still never overwritten.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        // EEXIST on a folder is not answered as an existing file; it falls through and is thrown
        // as a creation failure.
        if (errno == EEXIST && !isFolder(path))
            return "file already exists";
        fail("create " + path);
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        // An interrupted write is retried from the same offset, and a partial write advances
        // written and loops on the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::unlink(path.c_str());  // a half-written file would pass for the page's own later
            errno = error;
            fail("write " + path);
        }
        written += static_cast<size_t>(n);
    }
    // close is checked because it can report a deferred write error; release comes first so the
    // destructor does not close the same descriptor again.
    if (::close(file.release()) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        errno = error;
        fail("close " + path);
    }
    return "success";
}

void FileCommands::registerConsoleCommands(ConsoleChannel& console)
{
    console.setHandler("读取文件", [this](const ConsoleMessage& m) { readFile(m); });
    console.setHandler("写入文件", [this](const ConsoleMessage& m) { writeFile(m); });
}
