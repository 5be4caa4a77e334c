#pragma once
// The terminal dispatch wired to a recording page and terminal window, with
// its two settings files in fresh folders: the program folder (pos.ini) and
// the temporary folder (qv.ini). Fixtures derive from it and add hand-offs.

#include "bridge/ScriptBridge.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "doubles/RecordingScriptTarget.h"
#include "doubles/RecordingTerminalWindow.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>
#include <string>

namespace test_support {

struct TerminalDispatchRig {
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    TerminalState state;
    SettingsFile mainSettings{programDir.path().toStdString() + "/pos.ini"};
    SettingsFile tempSettings{tempDir.path().toStdString() + "/qv.ini"};
    RecordingTerminalWindow terminalWindow;
    std::string programFolder = programDir.path().toStdString() + "/";
    TerminalCommands terminal{bridge, state, mainSettings, tempSettings, terminalWindow, programFolder};
};

}  // namespace test_support
