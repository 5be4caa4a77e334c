#include "commands/system/FileCommands.h"

#include "bridge/ScriptBridge.h"
#include "commands/system/LineBreakCodes.h"
#include "common/Codec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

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

// Opens `path`, which `stat` found, for reading only when it is a regular file.
// A pipe would block the host until a writer came and a device such as
// /dev/zero never ends, so anything else fails as an unreadable file: refused
// on its status before it is opened (opening a serial port alone can change
// its lines), and once more on the opened descriptor, which O_NONBLOCK keeps
// from waiting for a writer should a pipe have been put there meanwhile.
int openRegularFile(const std::string& path, const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error("open " + path + ": not a regular file");
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        fail("open " + path);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        fail("fstat " + path);
    if (!S_ISREG(opened.st_mode))
        throw std::runtime_error("open " + path + ": not a regular file");
    if (::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        fail("fcntl " + path);
    return file.release();
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void FileCommands::ReadFile(const ConsoleMessage& message)
{
    const std::string reply = ReadWholeFile(message.value("file"));
    bridge_.DeliverValue(message.returnTemplate(), reply, message.variable());
}

void FileCommands::WriteFile(const ConsoleMessage& message)
{
    const std::string reply = WriteNewTextFile(message.value("file"), ExpandLineBreakCodes(message.value("content")));
    bridge_.DeliverValue(message.returnTemplate(), reply, message.variable());
}

std::string FileCommands::ReadWholeFile(const std::string& ansiPath)
{
    const std::string path = codec::ansiToUtf8(ansiPath);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return "file does not exist";
    FileDescriptor file(openRegularFile(path, info));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            fail("read " + path);
    }
    return bytes;
}

std::string FileCommands::WriteNewTextFile(const std::string& ansiPath, const std::string& bytes)
{
    const std::string path = codec::ansiToUtf8(ansiPath);
    if (path.empty())
        throw std::runtime_error("no file name");
    // O_EXCL: a file that appears meanwhile is still never overwritten.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        if (errno == EEXIST && !isFolder(path))
            return "file already exists";
        fail("create " + path);
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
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
    if (::close(file.release()) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        errno = error;
        fail("close " + path);
    }
    return "success";
}
