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
#include "settings/SettingsFile.h"

#include <QTimer>

namespace {

QString u16(const std::string& ansi) { return codec::ansiToUtf16(ansi); }

const std::string& terminalSection() { return ANSI("终端设置"); }
const std::string& terminalNumberKey() { return ANSI("终端号"); }

// The page hears nothing of a refused write; the log names the command and
// the key, never the value.
void logRefusedWrite(const char* utf8Command, const SettingsWriteError& refused, const std::string& ansiSection,
                     const std::string& ansiKey)
{
    qCWarning(lcCommand).noquote() << QStringLiteral("terminal command %1: %2 (section %3, key %4)")
                                          .arg(QString::fromUtf8(utf8Command), codec::ansiToUtf16(refused.what()),
                                               codec::ansiToUtf16(ansiSection), codec::ansiToUtf16(ansiKey));
}

// The stage's failure reason quotes the template and the body ("002-1:unknown
// band kind ..."), and pages take "[val]" in quotes or in a raw literal, so no
// character of it may end one. The stage codes hold none of them.
std::string printEndScript(const std::string& ansiTemplate, const std::string& ansiStage)
{
    return ansi::ReplaceAll(ansiTemplate, "[val]", script_escape::ansiWithoutQuoteCharacters(ansiStage));
}

}  // namespace

TerminalCommands::TerminalCommands(ScriptBridge& bridge, TerminalState& state, SettingsFile& mainSettings,
                                   SettingsFile& tempSettings, TerminalWindow& window, std::string programFolder)
    : bridge_(bridge),
      state_(state),
      mainSettings_(mainSettings),
      tempSettings_(tempSettings),
      window_(window),
      programFolder_(std::move(programFolder))
{
}

const std::vector<std::string>& TerminalCommands::commandNames()
{
    static const std::vector<std::string> names = {
        "close", "还原窗口", "最大化窗口", "最小化窗口", "复制", "启动服务器",                  // window stage
        "初始化", "打印", "下载", "连接价格显示器", "写价格显示器", "断开价格显示器", "连接电子秤",  // device stage
        "断开电子秤", "开钱箱",
        "写DIY_ini", "读DIY_ini", "写ini", "读ini", "设置热键", "清空热键", "打开文件", "显示面板",  // trailing group
        "隐藏面板"};
    return names;
}

const std::vector<std::string>& TerminalCommands::riderKeys()
{
    static const std::vector<std::string> keys = {"文本框赋值", "提示", "写电子秤", "读电子秤", "设置终端号", "获取终端号"};
    return keys;
}

void TerminalCommands::ExecuteTerminalCommand(const nlohmann::ordered_json& object)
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

// The window stage: the window commands go on to the later stages; copy and the relay
// server start end the command here.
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
            bridge_.RunScript(callback);
        return true;
    }
    if (name == ANSI("启动服务器")) {
        run(handOffs_.startRelayServer, command);
        return true;
    }
    return false;
}

void TerminalCommands::setPanelRiders(const CommandObject& command)
{
    window_.setPanelText(u16(command.text("文本框赋值")));
    window_.setPanelHint(u16(command.text("提示")));
}

// The device stage: the first name that matches is carried out and the command ends; the
// devices, downloads and printing sit behind hand-off slots of their own.
bool TerminalCommands::runDeviceStage(const CommandObject& command, const std::string& name)
{
    static const std::pair<const char*, TerminalHandOffs::Command TerminalHandOffs::*> handOffCommands[] = {
        {"下载", &TerminalHandOffs::download},
        {"连接价格显示器", &TerminalHandOffs::connectPriceDisplay},
        {"写价格显示器", &TerminalHandOffs::writePriceDisplay},
        {"断开价格显示器", &TerminalHandOffs::disconnectPriceDisplay},
        {"连接电子秤", &TerminalHandOffs::connectScale},
        {"断开电子秤", &TerminalHandOffs::disconnectScale},
        {"开钱箱", &TerminalHandOffs::openCashDrawer},
    };
    if (name == ANSI("初始化")) {
        window_.initialise(u16(command.text("标题")));
        return true;
    }
    if (name == ANSI("打印")) {
        print(command);
        return true;
    }
    for (const auto& [utf8Name, slot] : handOffCommands) {
        if (name == codec::utf8ToAnsi(utf8Name)) {
            run(handOffs_.*slot, command);
            return true;
        }
    }
    return false;
}

void TerminalCommands::runTrailingGroup(const CommandObject& command, const std::string& name,
                                        const std::string& variable)
{
    writeScaleRider(command);
    if (const std::string scaleTemplate = command.text("读电子秤"); !scaleTemplate.empty() && handOffs_.readScale)
        handOffs_.readScale(scaleTemplate);
    if (name == ANSI("写DIY_ini"))
        writeDiyIni(command);
    if (name == ANSI("读DIY_ini"))
        readDiyIni(command, variable);
    if (name == ANSI("写ini"))
        writeIni(command);
    if (name == ANSI("读ini"))
        readIni(command);
    if (name == ANSI("设置热键"))
        setHotkeys(command);
    if (name == ANSI("清空热键"))
        clearHotkeys();
    if (const std::string number = command.text("设置终端号"); !number.empty()) {
        try {
            tempSettings_.WriteText(terminalSection(), terminalNumberKey(), number);
        } catch (const SettingsWriteError& refused) {
            logRefusedWrite("设置终端号", refused, terminalSection(), terminalNumberKey());
        }
    }
    if (const std::string callback = command.text("获取终端号"); !callback.empty()) {
        const std::string number = tempSettings_.ReadText(terminalSection(), terminalNumberKey(), "");
        bridge_.RunScript(ansi::ReplaceAll(callback, "[val]", script_escape::ansiWithoutQuoteCharacters(number)));
    }
    if (name == ANSI("打开文件")) {
        const std::string file = command.text("文件名");
        window_.openFile(u16(file), u16(command.text("参数")));
    }
    if (name == ANSI("显示面板"))
        showPanel(command);
    if (name == ANSI("隐藏面板"))
        window_.hidePanel();
}

// The scale write catches everything itself, the read of its member included.
void TerminalCommands::writeScaleRider(const CommandObject& command)
{
    try {
        const std::string bytes = command.text("写电子秤");
        if (!bytes.empty() && handOffs_.writeScale)
            handOffs_.writeScale(bytes);
    } catch (...) {
    }
}

void TerminalCommands::writeDiyIni(const CommandObject& command)
{
    const std::string file = command.text("file");
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string value = command.text("值");
    try {
        SettingsFile(settingsPath(file)).WriteText(section, key, value);
    } catch (const SettingsWriteError& refused) {
        logRefusedWrite("写DIY_ini", refused, section, key);
    }
}

void TerminalCommands::readDiyIni(const CommandObject& command, const std::string& variable)
{
    const std::string file = command.text("file");
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string callback = command.text("值");
    const std::string value = SettingsFile(settingsPath(file)).ReadText(section, key, "");
    bridge_.DeliverValue(callback, value, variable);
}

void TerminalCommands::writeIni(const CommandObject& command)
{
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string value = command.text("值");
    try {
        mainSettings_.WriteText(section, key, value);
    } catch (const SettingsWriteError& refused) {
        logRefusedWrite("写ini", refused, section, key);
    }
}

void TerminalCommands::readIni(const CommandObject& command)
{
    const std::string section = command.text("节点");
    const std::string key = command.text("键");
    const std::string callback = command.text("值");
    bridge_.RunScript(ansi::ReplaceAll(callback, "[val]", mainSettings_.ReadText(section, key, "")));
}

// A member that is no text stops the command there: the names read before it keep
// their new scripts, and the actions keep their old state.
void TerminalCommands::setHotkeys(const CommandObject& command)
{
    for (const std::string& name : hotkeys::allNames()) {
        if (std::string script = command.text(name); !script.empty())
            state_.HotkeyScripts[name] = std::move(script);
    }
    window_.applyHotkeys();
}

void TerminalCommands::clearHotkeys()
{
    state_.HotkeyScripts.clear();
    window_.applyHotkeys();
}

void TerminalCommands::showPanel(const CommandObject& command)
{
    // One after the other: a change script that is no text leaves the new Enter script in place.
    state_.PanelEnterScript = command.text("文本框回车");
    state_.PanelChangeScript = command.text("文本改变");
    window_.showPanel();
}

void TerminalCommands::print(const CommandObject& command)
{
    const std::string endCallback = command.text("事件_打印结束");
    if (!handOffs_.print)
        return;
    if (!ScriptDialogScope::isOpen() || !handOffs_.printOpensWindows || !handOffs_.printOpensWindows(command)) {
        printNow(command, endCallback);
        return;
    }
    // The page's dialog returns now; the page hears the outcome through its end callback, as always.
    QTimer::singleShot(0, &deferredPrints_, [this, object = command.json(), endCallback] {
        try {
            printNow(CommandObject(object), endCallback);
        } catch (const std::exception& failure) {
            qCWarning(lcCommand).noquote() << "terminal command 打印 failed:" << log_redaction::failure(failure.what());
        }
    });
}

void TerminalCommands::printNow(const CommandObject& command, const std::string& endCallback)
{
    const std::string printStage = handOffs_.print(command);
    if (!endCallback.empty())
        bridge_.RunScript(printEndScript(endCallback, printStage));
}

// A bare name lives in the program folder; a relative path is taken from there too.
std::string TerminalCommands::settingsPath(const std::string& ansiFile) const
{
    const std::string path = ansi::ReplaceAll(ansiFile, "\\", "/");
    if (!path.empty() && path.front() == '/')
        return path;
    return programFolder_ + path;
}

void TerminalCommands::run(const TerminalHandOffs::Command& slot, const CommandObject& command)
{
    if (slot)
        slot(command);
}
