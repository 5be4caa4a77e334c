// Without a working scheduler there is no default destination, and finding
// that out must not hold the till: a scheduler that accepts and never answers
// is the case that would otherwise block for a minute.

#include "platform/spooler/DefaultDestination.h"

#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket that takes connections into its backlog and never reads them.
class SilentScheduler {
public:
    explicit SilentScheduler(const std::string& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 8) == 0;
    }
    ~SilentScheduler()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

}  // namespace

TEST(DefaultDestination, IsNoneWithoutAWorkingScheduler)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("absent.sock")).toStdString();
    const std::string silent = dir.filePath(QStringLiteral("silent.sock")).toStdString();
    SilentScheduler scheduler(silent);
    ASSERT_TRUE(scheduler.bound());
    for (const std::string& server : {missing, silent}) {
        cupsSetServer(server.c_str());
        EXPECT_EQ(spooler::DefaultDestination(), "") << server;
    }
    cupsSetServer(nullptr);
}
