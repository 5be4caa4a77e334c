#include "commands/windows/EmbeddedProgram.h"

#include "commands/NativeWindows.h"
#include "common/Codec.h"
#include "platform/process/DetachedProcess.h"
#include "platform/x11/ProcessWindows.h"
#include "platform/x11/WindowEmbedding.h"
#include "platform/x11/WindowMessages.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <utility>

namespace {

// A new program's window shows some 50 to 100 ms after the start.
constexpr std::chrono::milliseconds kLookAgainAfter{20};

}  // namespace

EmbeddedProgram::EmbeddedProgram(NativeWindows& windows, std::string programFolder,
                                 std::chrono::milliseconds windowWait)
    : windows_(windows), programFolder_(std::move(programFolder)), windowWait_(windowWait)
{
}

EmbeddedProgram::~EmbeddedProgram() { handBackAll(); }

void EmbeddedProgram::handBackAll()
{
    for (const auto& [window, area] : embedded_)
        x11_embedding::HandBack(window, area);
    embedded_.clear();
}

bool EmbeddedProgram::launchAndEmbed(const std::string& commandLine)
{
    const pid_t pid = detached_process::StartDetachedProcess(codec::ansiToUtf8(commandLine),
                                                             codec::ansiToUtf8(programFolder_));
    if (pid == 0)
        return false;
    embeddedProcessId_ = pid;
    embeddedWindow_ = waitForWindow(pid);
    if (embeddedWindow_ == 0)
        return false;
    const unsigned long area = windows_.browserArea();
    if (!x11_embedding::Embed(embeddedWindow_, area)) {
        embeddedWindow_ = 0;  // gone in between: nothing is embedded
        return false;
    }
    embedded_.emplace_back(embeddedWindow_, area);
    return true;
}

// The stand-in for waiting until the program waits for input: its first
// window. The wait runs the main thread's events, so the page, the till's
// devices and its servers stay live while a program starts; a program that
// never shows a window would otherwise hold the window still for the whole wait.
unsigned long EmbeddedProgram::waitForWindow(pid_t pid)
{
    const QDeadlineTimer deadline(windowWait_);
    unsigned long found = 0;
    const auto done = [&] {
        found = x11_windows::FindProcessWindow(pid);
        return found != 0 || !detached_process::IsRunning(pid) || deadline.hasExpired();
    };
    if (done())
        return found;
    const bool wasWaiting = std::exchange(waiting_, true);
    QEventLoop loop;
    QTimer lookAgain;
    QObject::connect(&lookAgain, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    lookAgain.start(kLookAgainAfter);
    loop.exec();
    waiting_ = wasWaiting;
    return found;
}

// A window embedded earlier is no top-level window any more; it is still the
// program's, and the page must not lose it by looking again.
unsigned long EmbeddedProgram::findAgain()
{
    embeddedWindow_ = x11_windows::FindProcessWindow(embeddedProcessId_);
    if (embeddedWindow_ == 0)
        embeddedWindow_ = x11_windows::FindProcessChildWindow(embeddedProcessId_, windows_.browserArea());
    return embeddedWindow_;
}

void EmbeddedProgram::moveTo(int x, int y)
{
    if (embeddedWindow_ != 0)
        x11_embedding::moveTo(embeddedWindow_, x, y);
}

void EmbeddedProgram::fillBrowserArea()
{
    if (embeddedWindow_ != 0)
        x11_embedding::Fill(embeddedWindow_, windows_.browserArea());
}

void EmbeddedProgram::askToClose() const
{
    if (embeddedWindow_ != 0)
        x11_messages::postCloseRequest(embeddedWindow_);
}

void EmbeddedProgram::close()
{
    askToClose();
    embeddedWindow_ = 0;
}
