#pragma once
// The local databases: SQLite files in two slots, and databases reached by
// connection string through ODBC.

#include "commands/CommandFamily.h"
#include "db/AccessCommands.h"
#include "db/SqliteCommands.h"

class ScriptBridge;

class DatabaseCommands : public CommandFamily {
public:
    explicit DatabaseCommands(ScriptBridge& bridge);

    void registerConsoleCommands(ConsoleChannel& console) override;
    // Creates the ODBC connection that "执行SQL" reconnects.
    void startUp() override;

    SqliteCommands& sqlite() { return sqlite_; }
    AccessCommands& access() { return access_; }

private:
    SqliteCommands sqlite_;
    AccessCommands access_;
};
