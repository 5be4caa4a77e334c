#include "platform/logging/RotatingLogFile.h"

#include "platform/files/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RotatingLogFile::RotatingLogFile(std::string path, long capBytes, int keptFiles)
    : path_(std::move(path)), capBytes_(capBytes), keptFiles_(keptFiles < 1 ? 1 : keptFiles)
{
}

RotatingLogFile::~RotatingLogFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RotatingLogFile::open(std::string& problem)
{
    if (fd_ >= 0)
        ::close(fd_);
    // O_NONBLOCK: a named pipe put in the file's place must not stop the host.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0640);
    if (fd_ < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // A file left by an earlier run or another program may let others read
    // what the till logs; its older files keep the mode it has now.
    file_access::withholdFromOthers(fd_);
    size_ = static_cast<long>(info.st_size);
    return true;
}

bool RotatingLogFile::write(const std::string& line)
{
    if (fd_ < 0)
        return false;
    if (size_ > 0 && size_ + static_cast<long>(line.size()) > capBytes_)
        rotate();
    if (fd_ < 0 || !writeWhole(fd_, line))
        return false;
    size_ += static_cast<long>(line.size());
    return true;
}

bool RotatingLogFile::writeWhole(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string RotatingLogFile::numbered(int number) const
{
    return number == 0 ? path_ : path_ + "." + std::to_string(number);
}

// The file being renamed stays open only until the new one is: a line never
// lands in a file that has moved.
void RotatingLogFile::rotate()
{
    ::close(fd_);
    fd_ = -1;
    if (keptFiles_ == 1) {
        ::unlink(path_.c_str());
    } else {
        for (int number = keptFiles_ - 1; number >= 1; --number)
            std::rename(numbered(number - 1).c_str(), numbered(number).c_str());
    }
    std::string problem;
    open(problem);
}
