/*
 * Wraps one unixODBC environment and connection handle pair, made together in the constructor and
 * freed together in the destructor. execute allocates one statement handle per call and hands it
 * to an OdbcQuery, whose pointer stays in openQueries_ until the query closes and calls forget.
 * disconnect closes those queries before dropping the link, so no statement outlives its
 * connection. Failures are thrown as OdbcError with the first diagnostic record's SQLSTATE and
 * message.
 */
#include "platform/odbc/OdbcConnection.h"

#include "platform/odbc/OdbcQuery.h"

#include <algorithm>
#include <sql.h>
#include <sqlext.h>

namespace {

bool succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of a handle; read it right after the failing
// call, since the next call on the handle replaces it.
std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle, const char* fallback)
{
    // Five SQLSTATE characters and the terminating zero.
    SQLCHAR state[6] = {};
    SQLINTEGER nativeCode = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    // The result is the SQLSTATE, a blank and the driver's text; the fallback is used when there
    // is no handle or no record.
    if (handle && succeeded(SQLGetDiagRec(type, handle, 1, state, &nativeCode, message, sizeof message, &length)))
        return std::string(reinterpret_cast<const char*>(state)) + " " + reinterpret_cast<const char*>(message);
    return fallback;
}

}  // namespace

OdbcConnection::OdbcConnection()
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        throw OdbcError("the ODBC driver manager cannot be used");
    environment_ = environment;
    // The ODBC 3 version must be set on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
        // Freed here because the destructor does not run when the constructor throws.
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        throw OdbcError("no ODBC connection handle");
    }
    handle_ = connection;
}

OdbcConnection::~OdbcConnection()
{
    // Queries close first, then the connection handle is freed before its environment, children
    // before parents as ODBC requires.
    disconnect();
    SQLFreeHandle(SQL_HANDLE_DBC, handle_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void OdbcConnection::connect(const std::string& utf8ConnectionString)
{
    // Reconnecting closes the open queries and the earlier link first.
    disconnect();
    // A copy, because SQLDriverConnect takes a non-const buffer; the completed string it fills is
    // not used.
    std::string text = utf8ConnectionString;
    SQLCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    const SQLRETURN result = SQLDriverConnect(handle_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                              completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    if (!succeeded(result))
        throw OdbcError(diagnostic(SQL_HANDLE_DBC, handle_, "the connection failed"));
    connected_ = true;
}

void OdbcConnection::disconnect()
{
    // close() calls forget, which takes the query out of the list, so the loop ends; taking the
    // back avoids walking a vector that is being erased from.
    while (!openQueries_.empty())
        openQueries_.back()->close();
    if (connected_)
        SQLDisconnect(handle_);
    connected_ = false;
}

std::unique_ptr<OdbcQuery> OdbcConnection::execute(const std::string& utf8Sql)
{
    if (!connected_)
        throw OdbcError("not connected");
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, handle_, &statement)))
        throw OdbcError(diagnostic(SQL_HANDLE_DBC, handle_, "no statement handle"));
    // Registered before the statement runs: if a later step throws, the query's destructor frees
    // the handle and unregisters it.
    std::unique_ptr<OdbcQuery> query(new OdbcQuery(*this, statement));
    openQueries_.push_back(query.get());
    std::string sql = utf8Sql;
    const SQLRETURN result = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()),
                                           static_cast<SQLINTEGER>(sql.size()));
    // SQL_NO_DATA is what a searched UPDATE or DELETE that touches no rows returns, so it is not
    // treated as a failure.
    if (!succeeded(result) && result != SQL_NO_DATA)
        throw OdbcError(diagnostic(SQL_HANDLE_STMT, statement, "the statement failed"));
    SQLSMALLINT columns = 0;
    if (!succeeded(SQLNumResultCols(statement, &columns)))
        throw OdbcError(diagnostic(SQL_HANDLE_STMT, statement, "the result cannot be described"));
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        // The result of this call is not checked; the zeroed buffer leaves an empty name when it
        // fails, and labels longer than 511 bytes are cut.
        SQLColAttribute(statement, column, SQL_DESC_LABEL, name, sizeof name, &nameLength, nullptr);
        query->fieldNames_.emplace_back(reinterpret_cast<const char*>(name));
    }
    return query;
}

void OdbcConnection::forget(OdbcQuery* query)
{
    // Removes every entry for the query; a query not in the list leaves it unchanged.
    openQueries_.erase(std::remove(openQueries_.begin(), openQueries_.end(), query), openQueries_.end());
}
