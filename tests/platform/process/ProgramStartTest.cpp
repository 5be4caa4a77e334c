// Every way the host starts a program, seen from inside the program: it gets
// standard input, output and error and no other descriptor of the host, and
// its signals start at their defaults with none blocked, however the host had
// them. start_probe reports what it was started with from /proc.

#include "platform/desktop/DesktopOpener.h"
#include "platform/process/CaptureCommandOutput.h"
#include "platform/process/DetachedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the program writes to the named pipe, up to its end; "" when no writer
// comes within a generous bound (the program never started).
std::string readWholePipe(const std::string& fifo)
{
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    pollfd watch{fd, POLLIN, 0};
    std::string text;
    if (poll(&watch, 1, 60000) == 1) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string probePath() { return QCoreApplication::applicationDirPath().toStdString() + "/start_probe"; }

// The host as a browser has it: a descriptor the engine opened without
// close-on-exec, SIGPIPE and another signal ignored, and a signal blocked in
// the thread that starts programs.
class ProgramStartTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string fifo = dir.filePath("report").toStdString();
    int browserFile = -1;
    struct sigaction oldPipe {
    }, oldUser1{};
    sigset_t oldMask{};

    void SetUp() override
    {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        browserFile = open("/dev/null", O_RDONLY);  // no O_CLOEXEC
        ASSERT_GE(browserFile, 3);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &oldPipe);
        sigaction(SIGUSR1, &ignore, &oldUser1);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    }

    void TearDown() override
    {
        pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
        sigaction(SIGUSR1, &oldUser1, nullptr);
        sigaction(SIGPIPE, &oldPipe, nullptr);
        if (browserFile >= 0)
            close(browserFile);
    }
};

}  // namespace

TEST_F(ProgramStartTest, EveryStartedProgramGetsOnlyTheStandardDescriptorsAndDefaultSignals)
{
    const std::string clean = "descriptors: 0 1 2\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";
    const struct {
        const char* sentence;
        std::function<std::string()> run;
    } cases[] = {
        {"a command line whose output the host collects (cmd)",
         [&] { return command_output::CaptureCommandOutput(probePath(), "/"); }},
        {"a program started on its own (exec)",
         [&] {
             EXPECT_TRUE(detached_process::StartDetached(probePath() + " " + fifo, "/"));
             return readWholePipe(fifo);
         }},
        {"a program opened as the desktop opens it",
         [&] {
             desktop_opener::open(QString::fromStdString(probePath()), QString::fromStdString(fifo));
             return readWholePipe(fifo);
         }},
        {"the desktop's handler for a file, here the probe, told to open the named pipe",
         [&] {
             const QString handlers = dir.filePath("handlers");
             QDir().mkpath(handlers);
             QFile::link(QString::fromStdString(probePath()), handlers + "/xdg-open");
             const QByteArray path = qgetenv("PATH");
             qputenv("PATH", QFile::encodeName(handlers) + ":" + path);
             desktop_opener::open(QString::fromStdString(fifo), QString());
             qputenv("PATH", path);
             return readWholePipe(fifo);
         }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutCarriageReturns(c.run()), clean) << c.sentence;
}

TEST_F(ProgramStartTest, APipelineEndsQuietlyWhenItsReaderStops)
{
    // With SIGPIPE left ignored, yes would see a write error and complain instead.
    EXPECT_EQ(command_output::CaptureCommandOutput("sh -c \"yes | head -n 1\"", "/"), "y\r\n");
}
