/*
 * Carries out the settings-file commands, reading the section from "节点", the key from "键" and the
 * value or callback from "值". The page's own files are opened afresh on each command, at the path
 * settingsPath resolves; the main and temporary settings are shared references held for the
 * object's life. Writes catch SettingsWriteError and only log it. Reads hand their result back
 * through the bridge, either through deliverValue or by running the callback with "[val]"
 * replaced.
 */
#include "commands/terminal/IniCommands.h"

#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/ScriptEscape.h"
#include "settings/SettingsFile.h"

namespace {

// Section and key under which the terminal number is kept in tempSettings_.
const std::string& terminalSection() { return ANSI("终端设置"); }
const std::string& terminalNumberKey() { return ANSI("终端号"); }

// Logs the command, the reason, the section and the key, but never the value.
void logRefusedWrite(const char* utf8Command, const SettingsWriteError& refused, const std::string& ansiSection,
                     const std::string& ansiKey)
{
    qCWarning(lcCommand).noquote() << QStringLiteral("terminal command %1: %2 (section %3, key %4)")
                                          .arg(QString::fromUtf8(utf8Command), codec::ansiToUtf16(refused.what()),
                                               codec::ansiToUtf16(ansiSection), codec::ansiToUtf16(ansiKey));
}

}  // namespace

IniCommands::IniCommands(ScriptBridge& bridge, SettingsFile& mainSettings, SettingsFile& tempSettings,
                         std::string programFolder)
    : bridge_(bridge),
      mainSettings_(mainSettings),
      tempSettings_(tempSettings),
      programFolder_(std::move(programFolder))
{
}

void IniCommands::writeDiyIni(const CommandObject& command)
{
    const std::string file = command.text("file");
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string value = command.text("值");
    try {
        // A temporary SettingsFile opened for this single write.
        SettingsFile(settingsPath(file)).writeText(section, key, value);
    } catch (const SettingsWriteError& refused) {
        logRefusedWrite("写DIY_ini", refused, section, key);
    }
}

void IniCommands::readDiyIni(const CommandObject& command, const std::string& variable)
{
    const std::string file = command.text("file");
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string callback = command.text("值");
    // A missing key reads as "", which is still delivered together with the variable.
    const std::string value = SettingsFile(settingsPath(file)).readText(section, key, "");
    bridge_.deliverValue(callback, value, variable);
}

void IniCommands::writeIni(const CommandObject& command)
{
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string value = command.text("值");
    try {
        mainSettings_.writeText(section, key, value);
    } catch (const SettingsWriteError& refused) {
        logRefusedWrite("写ini", refused, section, key);
    }
}

void IniCommands::readIni(const CommandObject& command)
{
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string callback = command.text("值");
    // Every "[val]" in the callback gets the value as read, or "" when it is absent.
    bridge_.runScript(ansi::ReplaceAll(callback, "[val]", mainSettings_.readText(section, key, "")));
}

void IniCommands::setTerminalNumber(const std::string& ansiNumber)
{
    try {
        tempSettings_.writeText(terminalSection(), terminalNumberKey(), ansiNumber);
    } catch (const SettingsWriteError& refused) {
        logRefusedWrite("设置终端号", refused, terminalSection(), terminalNumberKey());
    }
}

void IniCommands::reportTerminalNumber(const std::string& ansiCallback)
{
    const std::string number = tempSettings_.readText(terminalSection(), terminalNumberKey(), "");
    // Quote characters are removed from the number so that it cannot end a literal in the
    // callback.
    bridge_.runScript(ansi::ReplaceAll(ansiCallback, "[val]", script_escape::ansiWithoutQuoteCharacters(number)));
}

// A bare name lives in the program folder; a relative path is taken from there too.
std::string IniCommands::settingsPath(const std::string& ansiFile) const
{
    // Backslashes become slashes: "data\a.ini" turns into programFolder_ + "data/a.ini", while
    // "/etc/x.ini" is returned as it stands. An empty name gives programFolder_ itself.
    const std::string path = ansi::ReplaceAll(ansiFile, "\\", "/");
    if (!path.empty() && path.front() == '/')
        return path;
    return programFolder_ + path;
}
