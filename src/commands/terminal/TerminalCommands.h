#pragma once
// The terminal command dispatch: one JSON command object, carried out in a fixed
// order that the page relies on. Window commands fall through to later stages,
// the text-box and hint riders apply to nearly every command, and a trailing
// group of commands and rider keys is reached by every command no earlier stage
// took. Results reach the page only through the templates the object carries.
// The commands and riders of other families are looked up in the hand-off
// table they fill; the settings-file commands are IniCommands'.

#include "commands/CommandFamily.h"
#include "commands/TerminalHandOffs.h"
#include "commands/terminal/IniCommands.h"

#include <QObject>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CommandObject;
class ScriptBridge;
class SettingsFile;
class TerminalWindow;
struct TerminalState;

class TerminalCommands : public CommandFamily {
public:
    // `programFolder` (code page, trailing separator) is where a bare settings-file
    // name lives.
    TerminalCommands(ScriptBridge& bridge, TerminalState& state, SettingsFile& mainSettings, SettingsFile& tempSettings,
                     TerminalWindow& window, std::string programFolder);

    TerminalHandOffs& handOffs() { return handOffs_; }

    // The "cmd" values the dispatch below acts on itself, and the rider keys it
    // reads from any command, as UTF-8; kept beside the dispatch so that a
    // command added there is added here too (the page guide is checked against
    // these and the hand-off table's).
    static const std::vector<std::string>& commandNames();
    static const std::vector<std::string>& riderKeys();

    // Throws when a member is no text; what ran before keeps its effect.
    void executeTerminalCommand(const nlohmann::ordered_json& object);

private:
    bool runWindowStageAndStop(const CommandObject& command, const std::string& name);
    void setPanelRiders(const CommandObject& command);
    bool runDeviceStage(const CommandObject& command, const std::string& name);
    void runTrailingGroup(const CommandObject& command, const std::string& name, const std::string& variable);

    void setHotkeys(const CommandObject& command);
    void clearHotkeys();
    void showPanel(const CommandObject& command);
    void handOn(const TerminalHandOffs::Entry& entry, const CommandObject& command);
    void runHandOff(const TerminalHandOffs::Entry& entry, const CommandObject& command, const std::string& endCallback);

    ScriptBridge& bridge_;
    TerminalState& state_;
    TerminalWindow& window_;
    IniCommands ini_;
    TerminalHandOffs handOffs_;
    QObject deferredHandOffs_;  // hand-offs waiting for the script dialog to return die with the dispatch
};
