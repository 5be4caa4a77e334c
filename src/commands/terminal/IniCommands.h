#pragma once
// The terminal commands that read and write settings files: the page's own
// files ("写DIY_ini", "读DIY_ini"), pos.ini ("写ini", "读ini") and the terminal
// number qv.ini keeps ("设置终端号", "获取终端号"). The page hears nothing of a
// refused write; the log names the command and the key, never the value.

#include <string>

class CommandObject;
class ScriptBridge;
class SettingsFile;

class IniCommands {
public:
    // `programFolder` (code page, trailing separator) is where a bare settings-file
    // name lives.
    IniCommands(ScriptBridge& bridge, SettingsFile& mainSettings, SettingsFile& tempSettings,
                std::string programFolder);

    void writeDiyIni(const CommandObject& command);
    void readDiyIni(const CommandObject& command, const std::string& variable);
    void writeIni(const CommandObject& command);
    void readIni(const CommandObject& command);
    void setTerminalNumber(const std::string& ansiNumber);
    // Runs the callback with "[val]" replaced by the number.
    void reportTerminalNumber(const std::string& ansiCallback);

private:
    std::string settingsPath(const std::string& ansiFile) const;

    ScriptBridge& bridge_;
    SettingsFile& mainSettings_;
    SettingsFile& tempSettings_;
    std::string programFolder_;
};
