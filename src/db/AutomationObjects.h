#pragma once
// What stands in for the automation objects that pages name by programmatic
// identifier to create a database: a table from identifier to creator. Each
// creator makes the database that a connection string describes, where a
// driver of this machine can create it:
//
//   "ADOX.Catalog"   a SQLite3 connection string: an empty database file at its
//                    "Database" path, which must not exist yet. Access files
//                    (.mdb) cannot be created here: no driver writes them.
//
// Identifiers compare without regard to case, as they do on Windows.

#include <string_view>

class AutomationObjects {
public:
    // Creates the object named `identifier` and calls its "Create" with the
    // connection string (both UTF-8); false when there is no such object or the
    // database cannot be created.
    static bool createDatabase(std::string_view identifier, std::string_view connectionString);
};
