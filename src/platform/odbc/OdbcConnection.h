#pragma once
// One database connection through unixODBC, opened by an ODBC connection
// string. Texts cross this interface as UTF-8: the drivers in use export only
// the narrow functions, and the wide ones would go through Latin-1.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class OdbcQuery;

class OdbcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Connects without ever prompting for a login; throws OdbcError with the
    // driver manager's message when the connection cannot be made.
    void connect(const std::string& utf8ConnectionString);
    // Closes every query still open on the connection first.
    void disconnect();
    bool isConnected() const { return connected_; }

    // Runs one statement; throws OdbcError when it fails. A statement without a
    // result set gives a query with no fields.
    std::unique_ptr<OdbcQuery> execute(const std::string& utf8Sql);

private:
    friend class OdbcQuery;
    void forget(OdbcQuery* query);

    void* environment_ = nullptr;  // SQLHENV
    void* handle_ = nullptr;       // SQLHDBC
    bool connected_ = false;
    std::vector<OdbcQuery*> openQueries_;
};
