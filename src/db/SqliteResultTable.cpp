/*
 * Runs one SQL statement on an open SQLite database and keeps every result value as text. run()
 * prepares the statement and steps through its rows. It turns any failure into a Failure whose
 * text names the step and, when there is an error code, adds SQLite's messages. Column names and
 * kinds are fixed at the first row. Values are appended to one string, with valueEnds_ recording
 * where each ends, row by row, so value() finds any cell from its row and column.
 */
#include "db/SqliteResultTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

// The names of the steps a statement can fail in.
constexpr const char* kPrepareFailed = "Error executing SQL";
// Used both when preparing meets a busy or locked database and when the text holds no statement.
constexpr const char* kNoStatement = "Could not prepare SQL statement";
constexpr const char* kStepFailed = "Could not retrieve data";

[[noreturn]] void fail(const char* step, sqlite3* database, int code, std::string_view sql)
{
    std::string text = step;
    // With SQLITE_OK, as for text without a statement, the failure is only the step's name.
    // Otherwise the code, its general text, the SQL and the database's latest message follow, each
    // after a carriage return.
    if (code != SQLITE_OK) {
        text += '\r';
        text += "SQLite error " + std::to_string(code) + ": " + sqlite3_errstr(code);
        text += '\r';
        text += sql;
        text += '\r';
        text += sqlite3_errmsg(database);
    }
    throw SqliteResultTable::Failure(text);
}

// Finalizes the statement on every way out of run(), the throws from fail() included. Finalizing a
// null handle does nothing.
class Statement {
public:
    ~Statement() { sqlite3_finalize(handle); }
    sqlite3_stmt* handle = nullptr;
};

}  // namespace

SqliteResultTable::Kind SqliteResultTable::kindOfDeclaredType(const char* declaredType)
{
    // Declared types match exactly as written: "INTEGER" gives an integer column, but "integer" or
    // "INT" give text.
    if (!declaredType)
        return Kind::Empty;  // decided by the first row
    const auto is = [&](const char* name) { return std::strcmp(declaredType, name) == 0; };
    if (is("INTEGER") || is("BOOLEAN"))
        return Kind::Integer;
    if (is("NUMERIC") || is("FLOAT") || is("DOUBLE") || is("REAL"))
        return Kind::Float;
    if (is("BLOB"))
        return Kind::Blob;
    return Kind::Text;
}

std::string SqliteResultTable::floatText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";
    // Most values fall in the fixed range, where "%.15g" writes exactly these
    // digits; it turns to an exponent below 0.0001 instead of 0.00001, and at
    // 15 integer digits as the rule does, so only its exponent forms need the
    // longer way.
    char quick[32];
    // 3.5 gives "3.5" here, while 1e20 gives "1e+20", which contains an 'e' and so takes the
    // longer way.
    const int length = std::snprintf(quick, sizeof quick, "%.15g", value);
    if (std::memchr(quick, 'e', static_cast<size_t>(length)) == nullptr)
        return std::string(quick, static_cast<size_t>(length));
    // Fifteen significant digits in scientific form give the digits and the
    // exponent of the value as it will be shown.
    char buffer[32];
    // 1e20 gives "1.00000000000000e+20": the digits "100000000000000" and the exponent 20.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    // p stands on the 'e', so atoi reads the signed exponent after it: "+20" gives 20, and "-05"
    // gives -5.
    const int exponent = std::atoi(p + 1);
    // At least one digit is kept, so 1e20 leaves "1".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = negative ? "-" : "";
    // 1e20 gives "1E20" and 1.5e-6 gives "1.5E-6". 0.00001234 has exponent -5 and takes the next
    // branch.
    if (exponent >= 15 || exponent < -5) {
        text += digits[0];
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        text += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // With digits "1234" and exponent -5, this writes "0." plus four zeros plus "1234", which
        // is "0.00001234".
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // With exponent 2, the digits "12345" give "123.45". With exponent 4, the digits "12" are
        // padded to "12000".
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole)
            text += digits + std::string(whole - digits.size(), '0');
        else
            text += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return text;
}

SqliteResultTable SqliteResultTable::run(sqlite3* database, std::string_view utf8Sql)
{
    Statement statement;
    const int prepared = sqlite3_prepare_v2(database, utf8Sql.data(), static_cast<int>(utf8Sql.size()),
                                            &statement.handle, nullptr);
    // Busy or locked while preparing is reported under the no-statement step; any other preparing
    // failure is reported under the first step.
    if (prepared == SQLITE_BUSY || prepared == SQLITE_LOCKED)
        fail(kNoStatement, database, prepared, utf8Sql);
    if (prepared != SQLITE_OK)
        fail(kPrepareFailed, database, prepared, utf8Sql);
    if (!statement.handle)
        fail(kNoStatement, database, SQLITE_OK, utf8Sql);  // only blanks or comments

    SqliteResultTable table;
    for (;;) {
        const int stepped = sqlite3_step(statement.handle);
        if (stepped == SQLITE_DONE)
            return table;
        if (stepped != SQLITE_ROW)
            fail(kStepFailed, database, stepped, utf8Sql);
        if (table.columnNames_.empty())
            table.takeColumns(statement.handle);
        table.appendRow(statement.handle);
    }
}

void SqliteResultTable::takeColumns(sqlite3_stmt* statement)
{
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        columnNames_.emplace_back(sqlite3_column_name(statement, column));
        // A column without a declared type takes the storage class of its first-row value.
        Kind kind = kindOfDeclaredType(sqlite3_column_decltype(statement, column));
        if (kind == Kind::Empty) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER: kind = Kind::Integer; break;
            case SQLITE_FLOAT: kind = Kind::Float; break;
            case SQLITE_BLOB: kind = Kind::Blob; break;
            case SQLITE_TEXT: kind = Kind::Text; break;
            default: break;  // NULL in the first row: the column stays empty
            }
        }
        kinds_.push_back(kind);
    }
}

void SqliteResultTable::appendRow(sqlite3_stmt* statement)
{
    // Every column, NULL or not, pushes an end offset. Each row therefore adds exactly one entry
    // per column, which value() relies on.
    for (size_t column = 0; column < kinds_.size(); ++column) {
        const int index = static_cast<int>(column);
        if (sqlite3_column_type(statement, index) != SQLITE_NULL) {
            switch (kinds_[column]) {
            // Once a column is an integer column, any value in it is read through
            // sqlite3_column_int64, so a text "12" becomes 12.
            case Kind::Integer: {
                char digits[24];
                // 24 bytes hold any 64-bit integer: at most 20 characters with its sign, plus the
                // terminator.
                const int length = std::snprintf(digits, sizeof digits, "%lld",
                                                 static_cast<long long>(sqlite3_column_int64(statement, index)));
                values_.append(digits, static_cast<size_t>(length));
                break;
            }
            case Kind::Float: values_ += floatText(sqlite3_column_double(statement, index)); break;
            case Kind::Blob:
            case Kind::Text: {
                // The data is fetched before its byte count, so the count matches the form that
                // was fetched. Null data, as for an empty blob, adds nothing.
                const void* data = kinds_[column] == Kind::Blob ? sqlite3_column_blob(statement, index)
                                                                : sqlite3_column_text(statement, index);
                if (data)
                    values_.append(static_cast<const char*>(data),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, index)));
                break;
            }
            // A column whose first row was NULL writes every later value as empty text.
            case Kind::Empty: break;
            }
        }
        valueEnds_.push_back(values_.size());
    }
}

std::string_view SqliteResultTable::value(size_t row, size_t column) const
{
    // With 3 columns, row 1 and column 2 give index 5, which spans from valueEnds_[4] to
    // valueEnds_[5]. The first cell starts at 0.
    const size_t index = row * columnNames_.size() + column;
    const size_t begin = index == 0 ? 0 : valueEnds_[index - 1];
    return std::string_view(values_).substr(begin, valueEnds_[index] - begin);
}
