/*
 * Owns one statement handle from OdbcConnection::execute; close frees it and unregisters the
 * query, after which next and text give nothing. Rows are fetched with next, and each field of the
 * current row is read with text.
 */
#include "platform/odbc/OdbcQuery.h"

#include "platform/odbc/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

OdbcQuery::OdbcQuery(OdbcConnection& connection, void* statement) : connection_(&connection), statement_(statement) {}

OdbcQuery::~OdbcQuery() { close(); }

void OdbcQuery::close()
{
    // A second close, or the destructor after disconnect has closed the query, returns here
    // without touching the connection.
    if (!statement_)
        return;
    SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    statement_ = nullptr;
    connection_->forget(this);
}

bool OdbcQuery::next()
{
    // A statement without a result set is not fetched at all.
    if (!statement_ || fieldNames_.empty())
        return false;
    const SQLRETURN result = SQLFetch(statement_);
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

std::optional<std::string> OdbcQuery::text(size_t field)
{
    if (!statement_ || field >= fieldNames_.size())
        return std::nullopt;
    // Long values come in pieces: each call fills the buffer (less its
    // terminating zero) until the driver reports no more data.
    std::string value;
    char buffer[4096];
    for (;;) {
        SQLLEN available = 0;
        // ODBC numbers columns from 1, hence field + 1.
        const SQLRETURN result = SQLGetData(statement_, static_cast<SQLUSMALLINT>(field + 1), SQL_C_CHAR, buffer,
                                            sizeof buffer, &available);
        if (result == SQL_NO_DATA)
            return value;
        if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO)
            return std::nullopt;
        // NULL and empty text both give the same empty string.
        if (available == SQL_NULL_DATA)
            return std::string();
        const bool truncated = result == SQL_SUCCESS_WITH_INFO &&
                               (available == SQL_NO_TOTAL || available >= static_cast<SQLLEN>(sizeof buffer));
        value.append(buffer, truncated ? sizeof buffer - 1 : static_cast<size_t>(available));
        if (!truncated)
            return value;
    }
}
