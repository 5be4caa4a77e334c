#include "bridge/ConsoleChannel.h"

#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"

#include <stdexcept>

ConsoleChannel::ConsoleChannel(ScriptBridge& bridge, std::string hostVersion, std::string executablePath,
                               std::vector<std::string> arguments)
    : bridge_(bridge),
      hostVersion_(std::move(hostVersion)),
      executablePath_(std::move(executablePath)),
      arguments_(std::move(arguments))
{
    for (const auto& name : endingCommandNames())
        endingRows_.push_back({codec::utf8ToAnsi(name), {}});
    for (const auto& name : mqttCommandNames())
        mqttRows_.push_back({codec::utf8ToAnsi(name), {}});
    initialiseRow_ = {ANSI("初始化"), {}};
    arguments_.resize(4);
}

const std::vector<std::string>& ConsoleChannel::endingCommandNames()
{
    static const std::vector<std::string> names = {
        "cmd", "exec", "SQLite_Create", "SQLite_GetTable", "SQLite_Free",
        "AppIn_Create", "AppIn_Hand_Get", "AppIn_WinSize_Set", "AppIn_WinMax_Set", "AppIn_Close",
        "RegisterWindowMessage", "GetWindowMessageId", "SendWindowMessage", "APP_Terminate", "APP_Mutex",
        "chdir", "显示窗口", "隐藏窗口", "reg_Write", "reg_Read",
        "reg_Del", "reg_DelKey", "读取文件", "写入文件", "创建ACCESS"};
    return names;
}

const std::vector<std::string>& ConsoleChannel::mqttCommandNames()
{
    static const std::vector<std::string> names = {"连接MQTT", "推送MQTT", "发送心跳MQTT", "订阅MQTT", "取消订阅MQTT"};
    return names;
}

std::vector<std::string> ConsoleChannel::commandNames()
{
    std::vector<std::string> names = endingCommandNames();
    names.push_back("执行SQL");
    names.insert(names.end(), mqttCommandNames().begin(), mqttCommandNames().end());
    names.push_back("初始化");
    return names;
}

void ConsoleChannel::setHandler(const std::string& utf8Name, Handler handler)
{
    const std::string name = codec::utf8ToAnsi(utf8Name);
    for (auto* rows : {&endingRows_, &mqttRows_})
        for (auto& row : *rows)
            if (row.ansiName == name) {
                row.handler = std::move(handler);
                return;
            }
    if (name == initialiseRow_.ansiName) {
        initialiseRow_.handler = std::move(handler);
        return;
    }
    // A handler under a name the table lacks would never run: a misspelt name
    // must show when the host is built and tested, not at the till.
    throw std::invalid_argument("no console command named " + utf8Name);
}

void ConsoleChannel::HandleConsoleMessage(const QString& message)
{
    const ConsoleMessage parsed{codec::utf16ToAnsi(message)};
    try {
        dispatch(parsed);
    } catch (const std::exception& failure) {
        logFailure(parsed, failure.what());
    } catch (...) {
        // A failure the command did not expect ends this message only.
        logFailure(parsed, "unexpected failure");
    }
}

// The command's name and the failure only: the message's other values may be
// anything the page sends, passwords included.
void ConsoleChannel::logFailure(const ConsoleMessage& message, const char* reason)
{
    qCWarning(lcCommand).noquote() << "console command" << QString::fromStdString(codec::ansiToUtf8(message.command()))
                                   << "failed:" << log_redaction::failure(reason);
}

void ConsoleChannel::dispatch(const ConsoleMessage& message)
{
    const std::string command = message.command();
    if (!command.empty())
        qCDebug(lcCommand).noquote() << "console command" << QString::fromStdString(codec::ansiToUtf8(command));
    for (const auto& row : endingRows_) {
        if (command == row.ansiName) {
            if (row.handler)
                row.handler(message);
            return;
        }
    }
    if (command == ANSI("执行SQL")) {
        if (!queryHandler_ || !queryHandler_(message))
            return;
    }
    for (const auto& row : mqttRows_) {
        if (command == row.ansiName && row.handler)
            row.handler(message);
    }
    if (command == initialiseRow_.ansiName) {
        if (initialiseRow_.handler)
            initialiseRow_.handler(message);
        return;
    }
    if (message.isStartRequest())
        answerStartRequest();
}

void ConsoleChannel::answerStartRequest()
{
    auto quoted = [](const std::string& text) { return "\"" + ansi::EscapeForScript(text) + "\""; };
    std::string object = "{p0:" + quoted(executablePath_);
    for (size_t i = 0; i < 4; ++i)
        object += ",p" + std::to_string(i + 1) + ":" + quoted(arguments_[i]);
    object += "}";
    bridge_.RunScript("pos_run('" + hostVersion_ + "'," + object + ");");
}
