/*
 * Serves the process and folder console commands: running a command line for its output, starting
 * a detached program, quitting, holding a named mutex, and changing the current folder. Command
 * lines and folders arrive as code-page text and are converted to UTF-8, with the program folder
 * as the working folder. Answers go back through the script bridge. "cmd" and "exec" turn
 * exceptions into "-1", "chdir" answers first and throws afterwards on failure, and
 * "APP_Terminate" never answers.
 */
#include "commands/system/ProcessCommands.h"

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/process/CaptureCommandOutput.h"
#include "platform/process/DetachedProcess.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

// getcwd fails with ERANGE while the buffer is too small, so the buffer doubles until the path
// fits (4096, then 8192, and so on); the string is then cut at its first NUL.
std::string currentFolderAnsi()
{
    std::string buffer(4096, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            throw std::runtime_error(std::strerror(errno));
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return codec::utf8ToAnsi(buffer);
}

}  // namespace

ProcessCommands::ProcessCommands(ScriptBridge& bridge, Dialogs& dialogs, std::string programFolder,
                                 std::function<void()> quitApplication)
    : bridge_(bridge),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      quitApplication_(std::move(quitApplication))
{
}

void ProcessCommands::answer(const ConsoleMessage& message, const std::string& value)
{
    bridge_.deliverValue(message.returnTemplate(), value, message.variable());
}

void ProcessCommands::runCommandLine(const ConsoleMessage& message)
{
    std::string reply;
    try {
        // Programs here write the system's encoding, UTF-8; the page reads code-page text.
        const std::string output = command_output::CaptureCommandOutput(
            codec::ansiToUtf8(message.value("command_line")), codec::ansiToUtf8(programFolder_));
        // Escaped here and once more on delivery: the page gets the escaped form.
        reply = ansi::EscapeForScript(codec::utf8ToAnsi(output));
    } catch (const std::exception&) {
        reply = "-1";
    }
    answer(message, reply);
}

bool ProcessCommands::isKnownShowState(const std::string& showState)
{
    // An empty show state counts as known.
    return showState.empty() || showState == "SW_Normal" || showState == "SW_HIDE" || showState == "SW_SHOW";
}

void ProcessCommands::execute(const ConsoleMessage& message)
{
    std::string reply = "1";
    try {
        // A program that cannot be started is still answered "1", as pages expect.
        if (isKnownShowState(message.value("command_show")))
            detached_process::StartDetached(codec::ansiToUtf8(message.value("command_line")),
                                            codec::ansiToUtf8(programFolder_));
    } catch (const std::exception&) {
        reply = "-1";
    }
    answer(message, reply);
}

void ProcessCommands::terminate() { quitApplication_(); }

void ProcessCommands::mutex(const ConsoleMessage& message)
{
    const std::string name = message.value("Mutex_Id");
    // With no mutex name there is no answer and no dialog.
    if (name.empty())
        return;
    // A newly acquired name ends the message silently; only a name already held leads to the
    // callback answer "1" and the optional tip dialog.
    if (mutexes_.acquire(name))
        return;
    if (const std::string callback = message.returnTemplate(); !callback.empty())
        bridge_.deliverValue(callback, "1", message.variable());
    if (const std::string tip = message.value("Tip"); !tip.empty())
        dialogs_.message(codec::ansiToUtf16(tip), QStringLiteral("系统提示"), Dialogs::Icon::Error);
}

void ProcessCommands::changeFolder(const ConsoleMessage& message)
{
    std::string folder = message.value("dir");
    if (folder.empty()) {
        folder = programFolder_;
        // The trailing separator is dropped unless the folder is the root alone: "/opt/till/"
        // becomes "/opt/till", while "/" stays as it is.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
    }
    const int changed = chdir(codec::ansiToUtf8(folder).c_str());
    // errno is saved at once because currentFolderAnsi makes its own system calls before the error
    // is reported.
    const int error = errno;
    // The page gets the current folder even when the change failed, so it learns where the host
    // still is.
    answer(message, currentFolderAnsi());
    if (changed != 0)
        throw std::runtime_error(std::strerror(error));  // ends this message, as a failed change always has
}

void ProcessCommands::registerConsoleCommands(ConsoleChannel& console)
{
    console.setHandler("cmd", [this](const ConsoleMessage& m) { runCommandLine(m); });
    console.setHandler("exec", [this](const ConsoleMessage& m) { execute(m); });
    console.setHandler("APP_Terminate", [this](const ConsoleMessage&) { terminate(); });
    console.setHandler("APP_Mutex", [this](const ConsoleMessage& m) { mutex(m); });
    console.setHandler("chdir", [this](const ConsoleMessage& m) { changeFolder(m); });
}
