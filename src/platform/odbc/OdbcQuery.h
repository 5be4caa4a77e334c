#pragma once
// The result of one statement on an OdbcConnection, read forward one row at a
// time. Disconnecting the connection closes the query: it then has no rows left.

#include <optional>
#include <string>
#include <vector>

class OdbcConnection;

class OdbcQuery {
public:
    ~OdbcQuery();
    OdbcQuery(const OdbcQuery&) = delete;
    OdbcQuery& operator=(const OdbcQuery&) = delete;

    bool isOpen() const { return statement_ != nullptr; }
    // Names of the result's fields, UTF-8; empty for a statement without a result set.
    const std::vector<std::string>& fieldNames() const { return fieldNames_; }

    // Moves to the next row (the first, on the first call); false past the last
    // row, on a closed query, or when the driver fails to deliver the row.
    bool next();
    // The field of the current row as UTF-8 text: empty for NULL, nothing when
    // the driver cannot give it as text.
    std::optional<std::string> text(size_t field);

    void close();

private:
    friend class OdbcConnection;
    OdbcQuery(OdbcConnection& connection, void* statement);

    OdbcConnection* connection_;
    void* statement_;  // SQLHSTMT
    std::vector<std::string> fieldNames_;
};
