#pragma once
// "创建ACCESS" and "执行SQL": databases reached by connection string through
// ODBC (see WindowsConnectionForms for the strings pages write for Windows).
// Both answer by events, script object literals put in place of "[val]" in the
// message's "return" template, which then runs; "variable" plays no part.
//
// "执行SQL" reconnects the one connection with the message's connection string
// and streams the rows of its statement to the page, one event per row as it
// is read, letting the window's events run before each row.

#include "bridge/ConsoleMessage.h"

#include <memory>
#include <string>

class OdbcConnection;
class OdbcQuery;
class ScriptBridge;

class AccessCommands {
public:
    explicit AccessCommands(ScriptBridge& bridge);
    ~AccessCommands();

    // The connection, created once at start-up and reconnected by every "执行SQL".
    void createConnection();

    void createDatabase(const ConsoleMessage& message);  // "创建ACCESS"
    // "执行SQL": true once its statement has run (whether or not it worked),
    // false when it stopped before (no connection string or "return", no
    // connection, no SQL).
    bool runStatement(const ConsoleMessage& message);

private:
    bool connect(const std::string& ansiConnectionString);
    // Opens the statement as a query with a result set; nothing when it fails
    // or gives no result set (the statement has then still been carried out).
    std::unique_ptr<OdbcQuery> runAccessQuery(const std::string& ansiSql, bool convert);
    void sendRows(OdbcQuery& query, const std::string& ansiTemplate);
    void send(const std::string& ansiTemplate, const std::string& ansiEvent);

    ScriptBridge& bridge_;
    std::unique_ptr<OdbcConnection> connection_;
    std::string connectionString_;  // as the page gave it, code page
};
