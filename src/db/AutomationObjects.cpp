/*
 * Maps programmatic identifiers to functions that create a database from a connection string.
 * createDatabase() finds the entry by a case-insensitive key and calls it. The one creator accepts
 * only a string whose driver is the SQLite driver. It creates a new database file at the string's
 * Database path by opening that path with SQLite's create flag.
 */
#include "db/AutomationObjects.h"

#include "platform/odbc/OdbcConnectionString.h"
#include "platform/odbc/WindowsConnectionForms.h"

#include <array>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

bool createCatalog(std::string_view connectionString)
{
    const auto odbc = WindowsConnectionForms::toOdbc(connectionString);
    if (!odbc)
        return false;
    const OdbcConnectionString parsed = OdbcConnectionString::parse(*odbc);
    // Any other driver, an Access one included, is refused.
    if (!OdbcConnectionString::sameKey(WindowsConnectionForms::driverOf(parsed), WindowsConnectionForms::kSqliteDriver))
        return false;
    const std::string path = parsed.value("Database").value_or(std::string());
    struct stat existing {};
    if (path.empty() || stat(path.c_str(), &existing) == 0)
        return false;  // a catalog creates a new database, never opens an old one
    sqlite3* database = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is closed even when opening failed. Success needs both SQLITE_OK and a file that
    // now exists.
    sqlite3_close(database);
    return opened == SQLITE_OK && stat(path.c_str(), &existing) == 0;
}

using Creator = bool (*)(std::string_view connectionString);

constexpr std::array<std::pair<std::string_view, Creator>, 1> kObjects = {{
    {"ADOX.Catalog", createCatalog},
}};

}  // namespace

bool AutomationObjects::createDatabase(std::string_view identifier, std::string_view connectionString)
{
    for (const auto& [name, create] : kObjects)
        if (OdbcConnectionString::sameKey(name, identifier))
            return create(connectionString);
    return false;
}
