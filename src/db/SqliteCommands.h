#pragma once
// "SQLite_Create", "SQLite_GetTable" and "SQLite_Free": SQLite database files
// in two slots, "1" and "2" (an empty "Select_DB" means "1"). Every command
// answers through DeliverValue, whether or not the message has a "return".
//
// A query's reply is one JSON text with every value a string:
//   {"data":[{"ID":"1","NAME":"a"},...],"code":1,"msg":"success"}
//   {"code":-2,"msg":"<why>"}  the statement failed (or the slot holds no database)
//   {"code":-1,"msg":"<why>"}  the reply could not be built

#include "bridge/ConsoleMessage.h"

#include <array>
#include <string>

class ScriptBridge;
struct sqlite3;

class SqliteCommands {
public:
    explicit SqliteCommands(ScriptBridge& bridge);
    ~SqliteCommands();
    SqliteCommands(const SqliteCommands&) = delete;
    SqliteCommands& operator=(const SqliteCommands&) = delete;

    void create(const ConsoleMessage& message);    // "SQLite_Create"
    void getTable(const ConsoleMessage& message);  // "SQLite_GetTable"
    void free(const ConsoleMessage& message);      // "SQLite_Free"

    // The operations behind the commands, on code-page texts; each returns the answer.
    // Opening into an occupied slot closes the database the slot held.
    std::string openIntoSlot(const std::string& ansiSlot, const std::string& ansiFileName);
    std::string queryReply(const std::string& ansiSlot, const std::string& ansiSql);
    std::string closeSlot(const std::string& ansiSlot);

private:
    // The slot that "Select_DB" names, or nothing for any other text.
    sqlite3** slot(const std::string& ansiSlot);

    ScriptBridge& bridge_;
    std::array<sqlite3*, 2> slots_{};
};
