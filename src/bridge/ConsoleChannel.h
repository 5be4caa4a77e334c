#pragma once
// The console channel: the page writes key=value lines to its console, the
// host runs the command named by the "cmd" line the message begins with and
// answers through the bridge.
//
// The command families declare their command names, each with its rank: the
// channel tries the names in rank order. A family then sets a handler for each
// of its names; a declared name without a handler is recognised and does nothing.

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

    // A command name and its place among the others (the lower rank is tried
    // first); throws std::invalid_argument for a name or a rank declared before.
    void declare(int rank, const std::string& utf8Name);
    // A handler for a declared name (UTF-8 literal names are converted); throws
    // std::invalid_argument for a name the table lacks.
    void setHandler(const std::string& utf8Name, Handler handler);
    // "执行SQL"'s handler: when it returns true the handling goes on past its row.
    void setQueryHandler(ContinuingHandler handler);

    // The browser's console-message event.
    void handleConsoleMessage(const QString& message);

    // Every declared name, in the order they are tried, as UTF-8.
    std::vector<std::string> commandNames() const;

private:
    struct Row {
        int rank = 0;
        std::string ansiName;
        Handler handler;
        ContinuingHandler continuingHandler;
    };

    Row& rowNamed(const std::string& utf8Name);

    void dispatch(const ConsoleMessage& message);
    static void logFailure(const ConsoleMessage& message, const char* reason);
    void answerStartRequest();

    ScriptBridge& bridge_;
    std::string hostVersion_;
    std::string executablePath_;
    std::vector<std::string> arguments_;
    std::vector<Row> rows_;  // by rank
};
