#pragma once
// The console channel: the page writes key=value lines to its console, the
// host runs the command named by "cmd" and answers through the bridge.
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

    // Rows 1 to 25, rows 27 to 31 and row 32 by name (UTF-8 literal names are converted).
    void setHandler(const std::string& utf8Name, Handler handler);
    void setQueryHandler(ContinuingHandler handler) { queryHandler_ = std::move(handler); }

    // The browser's console-message event.
    void HandleConsoleMessage(const QString& message);

    // Rows 1 to 25 in order, as UTF-8.
    static const std::vector<std::string>& endingCommandNames();
    // Rows 27 to 31 in order, as UTF-8.
    static const std::vector<std::string>& mqttCommandNames();

private:
    struct Row {
        std::string ansiName;
        Handler handler;
    };

    void dispatch(const ConsoleMessage& message);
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
