#include "platform/files/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_access {

void withholdFromOthers(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) == 0 && (status.st_mode & S_IRWXO) != 0)
        ::fchmod(fd, status.st_mode & 07770);
}

// O_EXCL never follows a link in the file's place. The umask only takes bits
// away, so the file never allows more than `mode`, not even before the mode is
// set on the descriptor.
bool createWithMode(const std::string& path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

}  // namespace file_access
