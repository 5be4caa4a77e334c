/*
 * Describes the database family: its command names, each paired with a number, and a factory that
 * builds one DatabaseCommands on the context's bridge.
 */
#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "db/DatabaseCommands.h"

const FamilyEntry& databaseFamily()
{
    static const FamilyEntry entry{
        {{30, "SQLite_Create"}, {40, "SQLite_GetTable"}, {50, "SQLite_Free"}, {250, "创建ACCESS"}, {260, "执行SQL"}},
        {},
        {},
        [](const CommandContext& c) { return familiesOf(std::make_unique<DatabaseCommands>(c.bridge)); }};
    return entry;
}
