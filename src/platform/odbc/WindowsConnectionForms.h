#pragma once
// Pages are written for Windows tills, where the connection strings name ADO
// providers and Windows ODBC drivers. This turns them into ODBC strings for the
// drivers of this machine:
//
//   page writes                                            connects with
//   Provider=Microsoft.Jet.OLEDB.*|Microsoft.ACE.OLEDB.*;  Driver=MDBTools;DBQ=<file> (read-only)
//     Data Source=<file>
//   Provider=MSDASQL[.n];<ODBC attributes>                 the ODBC attributes (or its Extended
//                                                          Properties), translated as below
//   Driver={SQLite3 ODBC Driver};...                       Driver=SQLite3;...
//   Driver={Microsoft Access Driver (*.mdb[, *.accdb])};   Driver=MDBTools;DBQ=<file> (read-only)
//     DBQ=<file>
//   any other ODBC string (Driver=... or DSN=...)          as it is
//   any other provider                                     nothing: no driver serves it
//
// The SQLite3 driver reads a whole result before the first row unless told to
// step through it, so a string for it gets StepAPI=1 unless it sets StepAPI.

#include "platform/odbc/OdbcConnectionString.h"

#include <optional>
#include <string>
#include <string_view>

class WindowsConnectionForms {
public:
    static constexpr std::string_view kSqliteDriver = "SQLite3";
    static constexpr std::string_view kAccessDriver = "MDBTools";

    // The page's connection string (UTF-8) as an ODBC string; nothing when no
    // driver of this machine serves it.
    static std::optional<std::string> toOdbc(std::string_view pageText);

    // The driver that an ODBC string names, empty for one that names a data source.
    static std::string driverOf(const OdbcConnectionString& odbc);
};
