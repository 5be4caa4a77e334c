#pragma once
// "cmd", "exec", "APP_Terminate", "APP_Mutex" and "chdir": the page runs other
// programs and command lines, guards against a second till, changes the host's
// current folder and ends the host.

#include "bridge/ConsoleMessage.h"
#include "commands/CommandFamily.h"
#include "platform/process/NamedMutex.h"

#include <functional>
#include <string>

class Dialogs;
class ScriptBridge;

class ProcessCommands : public CommandFamily {
public:
    // `programFolder`: the host's folder, code page, with a trailing separator.
    // `quitApplication` ends the event loop without the close sequence.
    ProcessCommands(ScriptBridge& bridge, Dialogs& dialogs, std::string programFolder,
                    std::function<void()> quitApplication);

    void registerConsoleCommands(ConsoleChannel& console) override;

    void runCommandLine(const ConsoleMessage& message);  // "cmd"
    void execute(const ConsoleMessage& message);         // "exec"
    void terminate();                                    // "APP_Terminate"
    void mutex(const ConsoleMessage& message);           // "APP_Mutex"
    void changeFolder(const ConsoleMessage& message);    // "chdir"

    // The show states "exec" knows; any other text starts nothing.
    static bool isKnownShowState(const std::string& showState);

private:
    void answer(const ConsoleMessage& message, const std::string& value);

    ScriptBridge& bridge_;
    Dialogs& dialogs_;
    std::string programFolder_;
    std::function<void()> quitApplication_;
    // Held until the host ends, like the system's named mutexes it stands for.
    NamedMutexSet mutexes_;
};
