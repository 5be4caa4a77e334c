#include "db/AccessSqlConversion.h"

#include "common/AnsiText.h"

#include <array>

namespace {

// The till's own database files, found anywhere in the connection string (case-sensitive).
bool namesOwnDatabase(const std::string& connectionString)
{
    static constexpr std::array<const char*, 5> files = {"setinfo.sdb", "Tprint.sdb", "sp.sdb", "print.sdb",
                                                         "data.sdb"};
    for (const char* file : files)
        if (connectionString.find(file) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// "#", "=", "<" and ")" are never the second byte of a double-byte character,
// so plain searches for them are safe on code-page text.
std::string ConvertAccessSql(const std::string& ansiSql, const std::string& ansiConnectionString)
{
    std::string sql = ansiSql;
    if (!namesOwnDatabase(ansiConnectionString)) {
        if (sql.find("=#") != std::string::npos || sql.find("<#") != std::string::npos ||
            sql.find("#)") != std::string::npos)
            sql = ansi::ReplaceAll(sql, "#", "'");
        sql = ansi::ReplaceAll(sql, "delete *", "delete ");
        sql = ansi::ReplaceAll(sql, "Delete *", "Delete ");
        sql = ansi::ReplaceAll(sql, "DELETE *", "DELETE ");
    }
    return ansi::ReplaceAll(sql, "%~%", "#");
}
