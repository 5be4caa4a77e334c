#pragma once
// The console channel: the page writes key=value lines to its console, the
// host runs the command named by the "cmd" line the message begins with and
// answers through the bridge.
//
// The command names are tried in a fixed order. The main window registers a
// handler for each name; a name without a handler is recognised and does
// nothing, so the order holds even while a subsystem is missing.

#include "bridge/ConsoleMessage.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class ScriptBridge;

class ConsoleChannel {
public:
    using Handler = std::function<void(const ConsoleMessage&)>;
    // "执行SQL": true once its query has run, so the handling goes on.
    using ContinuingHandler = std::function<bool(const ConsoleMessage&)>;

    // `hostVersion`, `executablePath` and `arguments` (the host's own arguments
    // 1 to 4) are code-page texts for the page's start request.
    ConsoleChannel(ScriptBridge& bridge, std::string hostVersion, std::string executablePath,
                   std::vector<std::string> arguments);

    // A handler for a command of the table, by name (UTF-8 literal names are
    // converted); throws std::invalid_argument for a name the table lacks.
    void setHandler(const std::string& utf8Name, Handler handler);
    void setQueryHandler(ContinuingHandler handler) { queryHandler_ = std::move(handler); }

    // The browser's console-message event.
    void HandleConsoleMessage(const QString& message);

    // The commands that end the handling of a message, in the order they are tried, as UTF-8.
    static const std::vector<std::string>& endingCommandNames();
    // The MQTT commands, tried after "执行SQL", in order, as UTF-8.
    static const std::vector<std::string>& mqttCommandNames();
    // Every name the channel recognises, as UTF-8: the ending commands, "执行SQL",
    // the MQTT commands and "初始化".
    static std::vector<std::string> commandNames();

private:
    struct Row {
        std::string ansiName;
        Handler handler;
    };

    void dispatch(const ConsoleMessage& message);
    static void logFailure(const ConsoleMessage& message, const char* reason);
    void answerStartRequest();

    ScriptBridge& bridge_;
    std::string hostVersion_;
    std::string executablePath_;
    std::vector<std::string> arguments_;
    std::vector<Row> endingRows_;
    ContinuingHandler queryHandler_;
    std::vector<Row> mqttRows_;
    Row initialiseRow_;
};
