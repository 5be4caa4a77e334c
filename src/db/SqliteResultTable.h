#pragma once
// The whole result of one SQLite statement, read before anything is answered:
// the column names, each column's kind, and every value already rendered as
// the text the page receives. Texts are UTF-8.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

class SqliteResultTable {
public:
    // A statement that failed while it was prepared or stepped; the text names
    // the step, then (when SQLite gave a code) the code with its description,
    // the SQL text and SQLite's message, separated by CR.
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // How the values of a column are rendered. The declared type decides, by
    // its exact spelling; a column without one (an expression) takes the
    // storage class of its value in the first row, and renders empty
    // throughout when that value is NULL.
    enum class Kind { Integer, Float, Blob, Text, Empty };

    // Prepares the first statement of `utf8Sql` (the rest is ignored) and steps
    // it to its end. Statements without rows are carried out and give an empty table.
    static SqliteResultTable run(sqlite3* database, std::string_view utf8Sql);

    static Kind kindOfDeclaredType(const char* declaredType);
    // Up to 15 significant digits, fixed notation from 0.00001 up to 15 integer
    // digits, otherwise a mantissa with "E" and the exponent ("1E20", "1.5E-7").
    static std::string floatText(double value);

    size_t columnCount() const { return columnNames_.size(); }
    size_t rowCount() const { return columnNames_.empty() ? 0 : valueEnds_.size() / columnNames_.size(); }
    const std::vector<std::string>& columnNames() const { return columnNames_; }
    const std::vector<Kind>& kinds() const { return kinds_; }
    std::string_view value(size_t row, size_t column) const;

private:
    void takeColumns(struct sqlite3_stmt* statement);
    void appendRow(struct sqlite3_stmt* statement);

    std::vector<std::string> columnNames_;
    std::vector<Kind> kinds_;
    std::string values_;             // every rendered value, row by row
    std::vector<size_t> valueEnds_;  // where each value ends in values_
};
