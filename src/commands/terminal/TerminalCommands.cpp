#include "commands/terminal/TerminalCommands.h"

#include "bridge/ScriptBridge.h"
#include "bridge/ScriptDialogScope.h"
#include "commands/CommandObject.h"
#include "commands/terminal/HotkeyNames.h"
#include "commands/terminal/TerminalWindow.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "common/ScriptEscape.h"
#include "commands/terminal/TerminalState.h"

#include <QTimer>

namespace {

QString u16(const std::string& ansi) { return codec::ansiToUtf16(ansi); }

// An outcome may quote what the page sent (the print stage's failure reason
// quotes the template and the body: "002-1:unknown band kind ..."), and pages
// take "[val]" in quotes or in a raw literal, so no character of it may end one.
std::string endScript(const std::string& ansiTemplate, const std::string& ansiOutcome)
{
    return ansi::ReplaceAll(ansiTemplate, "[val]", script_escape::ansiWithoutQuoteCharacters(ansiOutcome));
}

}  // namespace

TerminalCommands::TerminalCommands(ScriptBridge& bridge, TerminalState& state, SettingsFile& mainSettings,
                                   SettingsFile& tempSettings, TerminalWindow& window, std::string programFolder)
    : bridge_(bridge),
      state_(state),
      window_(window),
      ini_(bridge, mainSettings, tempSettings, std::move(programFolder))
{
}

const std::vector<std::string>& TerminalCommands::commandNames()
{
    static const std::vector<std::string> names = {
        "close",     "还原窗口",  "最大化窗口", "最小化窗口", "复制",  // window stage
        "初始化",                                                      // device stage
        "写DIY_ini", "读DIY_ini", "写ini",      "读ini",      "设置热键",
        "清空热键",  "打开文件",  "显示面板",   "隐藏面板"};  // trailing group
    return names;
}

const std::vector<std::string>& TerminalCommands::riderKeys()
{
    static const std::vector<std::string> keys = {"文本框赋值", "提示", "设置终端号", "获取终端号"};
    return keys;
}

void TerminalCommands::executeTerminalCommand(const nlohmann::ordered_json& object)
{
    const CommandObject command(object);
    const std::string name = command.text("cmd");
    const std::string variable = command.text("variable");

    if (runWindowStageAndStop(command, name))
        return;
    setPanelRiders(command);
    if (runDeviceStage(command, name))
        return;
    runTrailingGroup(command, name, variable);
}

// The window stage: the window commands go on to the later stages; copy and the
// commands handed on here (the relay server start) end the command.
bool TerminalCommands::runWindowStageAndStop(const CommandObject& command, const std::string& name)
{
    if (name == "close")
        window_.closeMainWindow();
    if (name == ANSI("还原窗口"))
        window_.restoreMainWindow();
    if (name == ANSI("最大化窗口"))
        window_.maximizeMainWindow();
    if (name == ANSI("最小化窗口"))
        window_.minimizeMainWindow();

    if (name == ANSI("复制")) {
        window_.setClipboardText(u16(command.text("内容")));
        if (const std::string callback = command.text("事件_复制回调"); !callback.empty())
            bridge_.runScript(callback);
        return true;
    }
    if (const TerminalHandOffs::Entry* entry = handOffs_.find(TerminalHandOffs::Stage::window, name)) {
        handOn(*entry, command);
        return true;
    }
    return false;
}

void TerminalCommands::setPanelRiders(const CommandObject& command)
{
    window_.setPanelText(u16(command.text("文本框赋值")));
    window_.setPanelHint(u16(command.text("提示")));
}

// The device stage: the first name that matches is carried out and the command
// ends; the devices, downloads and printing are handed on.
bool TerminalCommands::runDeviceStage(const CommandObject& command, const std::string& name)
{
    if (name == ANSI("初始化")) {
        window_.initialise(u16(command.text("标题")));
        return true;
    }
    if (const TerminalHandOffs::Entry* entry = handOffs_.find(TerminalHandOffs::Stage::device, name)) {
        handOn(*entry, command);
        return true;
    }
    return false;
}

void TerminalCommands::runTrailingGroup(const CommandObject& command, const std::string& name,
                                        const std::string& variable)
{
    for (const TerminalHandOffs::Rider& rider : handOffs_.riders())
        rider.run(command);
    if (name == ANSI("写DIY_ini"))
        ini_.writeDiyIni(command);
    if (name == ANSI("读DIY_ini"))
        ini_.readDiyIni(command, variable);
    if (name == ANSI("写ini"))
        ini_.writeIni(command);
    if (name == ANSI("读ini"))
        ini_.readIni(command);
    if (name == ANSI("设置热键"))
        setHotkeys(command);
    if (name == ANSI("清空热键"))
        clearHotkeys();
    if (const std::string number = command.text("设置终端号"); !number.empty())
        ini_.setTerminalNumber(number);
    if (const std::string callback = command.text("获取终端号"); !callback.empty())
        ini_.reportTerminalNumber(callback);
    if (name == ANSI("打开文件")) {
        const std::string file = command.text("文件名");
        window_.openFile(u16(file), u16(command.text("参数")));
    }
    if (name == ANSI("显示面板"))
        showPanel(command);
    if (name == ANSI("隐藏面板"))
        window_.hidePanel();
}

// A member that is no text stops the command there: the names read before it keep
// their new scripts, and the actions keep their old state.
void TerminalCommands::setHotkeys(const CommandObject& command)
{
    for (const std::string& name : hotkeys::allNames()) {
        if (std::string script = command.text(name); !script.empty())
            state_.hotkeyScripts[name] = std::move(script);
    }
    window_.applyHotkeys();
}

void TerminalCommands::clearHotkeys()
{
    state_.hotkeyScripts.clear();
    window_.applyHotkeys();
}

void TerminalCommands::showPanel(const CommandObject& command)
{
    // One after the other: a change script that is no text leaves the new Enter script in place.
    state_.panelEnterScript = command.text("文本框回车");
    state_.panelChangeScript = command.text("文本改变");
    window_.showPanel();
}

// A command that opens windows, sent from a script dialog, waits for the dialog
// to return; the page hears the outcome through its end callback, as always.
void TerminalCommands::handOn(const TerminalHandOffs::Entry& entry, const CommandObject& command)
{
    const std::string endCallback = entry.utf8EndCallbackKey.empty() ? std::string()
                                                                     : command.text(entry.utf8EndCallbackKey);
    if (!ScriptDialogScope::isOpen() || !entry.opensWindows || !entry.opensWindows(command)) {
        runHandOff(entry, command, endCallback);
        return;
    }
    QTimer::singleShot(0, &deferredHandOffs_, [this, entry, object = command.json(), endCallback] {
        try {
            runHandOff(entry, CommandObject(object), endCallback);
        } catch (const std::exception& failure) {
            qCWarning(lcCommand).noquote()
                << "terminal command" << QString::fromStdString(codec::ansiToUtf8(entry.ansiName))
                << "failed:" << log_redaction::failure(failure.what());
        }
    });
}

void TerminalCommands::runHandOff(const TerminalHandOffs::Entry& entry, const CommandObject& command,
                                  const std::string& endCallback)
{
    const std::string outcome = entry.run(command);
    if (!endCallback.empty())
        bridge_.runScript(endScript(endCallback, outcome));
}
