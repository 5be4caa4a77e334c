#pragma once
// "AppIn_Create", "AppIn_Hand_Get", "AppIn_WinSize_Set", "AppIn_WinMax_Set",
// "AppIn_Close", "RegisterWindowMessage", "GetWindowMessageId" and
// "SendWindowMessage": the page runs another program inside the browser area,
// and exchanges a registered window message with other programs; the main
// window reports that message to the page as it arrives.

#include "bridge/ConsoleMessage.h"
#include "commands/CommandFamily.h"
#include "commands/windows/EmbeddedProgram.h"
#include "commands/windows/RegisteredMessage.h"

#include <string>

class NativeWindows;
class ScriptBridge;

class ForeignWindowCommands : public CommandFamily {
public:
    // `programFolder`: the host's folder, code page, with a trailing separator.
    ForeignWindowCommands(ScriptBridge& bridge, NativeWindows& windows, std::string programFolder,
                          std::chrono::milliseconds windowWait = EmbeddedProgram::kWindowWait);

    void registerConsoleCommands(ConsoleChannel& console) override;
    void startUp() override;
    void closing() override;
    void endingEveryProcess() override;

    void create(const ConsoleMessage& message);           // "AppIn_Create"
    void findWindowAgain(const ConsoleMessage& message);  // "AppIn_Hand_Get"
    void move(const ConsoleMessage& message);             // "AppIn_WinSize_Set"
    void maximize();                                      // "AppIn_WinMax_Set"
    void close();                                         // "AppIn_Close"
    void registerMessage(const ConsoleMessage& message);  // "RegisterWindowMessage"
    void messageId(const ConsoleMessage& message);        // "GetWindowMessageId"
    void send(const ConsoleMessage& message);             // "SendWindowMessage"

    const EmbeddedProgram& embedded() const { return embedded_; }
    const RegisteredMessage& registered() const { return registered_; }

private:
    void answer(const ConsoleMessage& message, const std::string& value);
    void answerIfAsked(const ConsoleMessage& message, const std::string& value);

    ScriptBridge& bridge_;
    EmbeddedProgram embedded_;
    RegisteredMessage registered_;
};
