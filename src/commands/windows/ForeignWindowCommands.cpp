#include "commands/windows/ForeignWindowCommands.h"

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"

#include <stdexcept>

namespace {

// An empty or invalid value counts as 0.
int integerOrZero(const std::string& text)
{
    int value = 0;
    return ansi::parseDecimal(text, value) ? value : 0;
}

}  // namespace

ForeignWindowCommands::ForeignWindowCommands(ScriptBridge& bridge, NativeWindows& windows, std::string programFolder,
                                             std::chrono::milliseconds windowWait)
    : bridge_(bridge), embedded_(windows, std::move(programFolder), windowWait), registered_(bridge, windows)
{
}

void ForeignWindowCommands::answer(const ConsoleMessage& message, const std::string& value)
{
    bridge_.deliverValue(message.returnTemplate(), value, message.variable());
}

void ForeignWindowCommands::answerIfAsked(const ConsoleMessage& message, const std::string& value)
{
    if (!message.returnTemplate().empty())
        answer(message, value);
}

void ForeignWindowCommands::create(const ConsoleMessage& message)
{
    const std::string program = message.value("AppPath");
    // One program at a time, also while one is starting; the page hears so even
    // when it asked for no answer.
    if (embedded_.window() != 0 || embedded_.starting()) {
        answer(message, "-1");
        return;
    }
    if (program.empty() || !embedded_.launchAndEmbed(program)) {
        answerIfAsked(message, "0");
        return;
    }
    answerIfAsked(message, std::to_string(embedded_.window()));
}

void ForeignWindowCommands::findWindowAgain(const ConsoleMessage& message)
{
    answerIfAsked(message, std::to_string(embedded_.findAgain()));
}

// The window keeps its size: "cx" and "cy" are read, as pages send them, and not applied.
void ForeignWindowCommands::move(const ConsoleMessage& message)
{
    embedded_.moveTo(integerOrZero(message.value("x")), integerOrZero(message.value("y")));
}

void ForeignWindowCommands::maximize() { embedded_.fillBrowserArea(); }

void ForeignWindowCommands::close() { embedded_.close(); }

void ForeignWindowCommands::registerMessage(const ConsoleMessage& message)
{
    const uint32_t id = registered_.registerMessage(message.value("mes_id"), message.value("WndProc"));
    answerIfAsked(message, std::to_string(id));
}

void ForeignWindowCommands::messageId(const ConsoleMessage& message)
{
    answerIfAsked(message, std::to_string(registered_.id()));
}

// A message identifier that is no integer ends the handling before anything is sent.
void ForeignWindowCommands::send(const ConsoleMessage& message)
{
    int type = 0;
    if (!ansi::parseDecimal(message.value("mes_id"), type))
        throw std::invalid_argument("SendWindowMessage: mes_id is no integer");
    registered_.send(static_cast<uint32_t>(type));
}

void ForeignWindowCommands::registerConsoleCommands(ConsoleChannel& console)
{
    console.setHandler("AppIn_Create", [this](const ConsoleMessage& m) { create(m); });
    console.setHandler("AppIn_Hand_Get", [this](const ConsoleMessage& m) { findWindowAgain(m); });
    console.setHandler("AppIn_WinSize_Set", [this](const ConsoleMessage& m) { move(m); });
    console.setHandler("AppIn_WinMax_Set", [this](const ConsoleMessage&) { maximize(); });
    console.setHandler("AppIn_Close", [this](const ConsoleMessage&) { close(); });
    console.setHandler("RegisterWindowMessage", [this](const ConsoleMessage& m) { registerMessage(m); });
    console.setHandler("GetWindowMessageId", [this](const ConsoleMessage& m) { messageId(m); });
    console.setHandler("SendWindowMessage", [this](const ConsoleMessage& m) { send(m); });
}

void ForeignWindowCommands::startUp() { registered_.watchMainWindow(); }

// A closed main window loses its native windows, the browser's among them.
void ForeignWindowCommands::closing() { embedded_.handBackAll(); }

// Asked before the host's processes are ended; the program itself runs on.
void ForeignWindowCommands::endingEveryProcess() { embedded_.askToClose(); }
