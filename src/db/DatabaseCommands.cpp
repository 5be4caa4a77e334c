/*
 * Ties the SQLite and ODBC command objects to the console. Each named handler forwards its message
 * to one object. "执行SQL" arrives through the query handler, which returns runStatement's result to
 * the console.
 */
#include "db/DatabaseCommands.h"

#include "bridge/ConsoleChannel.h"

DatabaseCommands::DatabaseCommands(ScriptBridge& bridge) : sqlite_(bridge), access_(bridge) {}

void DatabaseCommands::registerConsoleCommands(ConsoleChannel& console)
{
    console.setHandler("SQLite_Create", [this](const ConsoleMessage& m) { sqlite_.create(m); });
    console.setHandler("SQLite_GetTable", [this](const ConsoleMessage& m) { sqlite_.getTable(m); });
    console.setHandler("SQLite_Free", [this](const ConsoleMessage& m) { sqlite_.free(m); });
    console.setHandler("创建ACCESS", [this](const ConsoleMessage& m) { access_.createDatabase(m); });
    console.setQueryHandler([this](const ConsoleMessage& m) { return access_.runStatement(m); });
}

void DatabaseCommands::startUp() { access_.createConnection(); }
