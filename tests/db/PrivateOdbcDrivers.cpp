/*
 * Gives the process its own unixODBC configuration. The first call writes an odbcinst.ini naming
 * the SQLite3 and MDBTools driver libraries, plus an empty odbc.ini, into a temporary folder, and
 * then sets the ODBC environment variables to point at them.
 */
#include "PrivateOdbcDrivers.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>

namespace test_support {

namespace {

// Returns the first listed folder that has the library, or the bare name when none of them does.
QString driverLibrary(const QString& name)
{
    for (const QString folder :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"})
        if (QFile::exists(folder + name))
            return folder + name;
    return name;
}

}  // namespace

void usePrivateOdbcDrivers()
{
    // A static folder lives until the process exits, so the ini files outlast every connection.
    static QTemporaryDir folder;
    // A static local's initializer runs only once, so calls after the first do nothing.
    static const bool written = [] {
        const QString list = "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" +
                             driverLibrary("libsqlite3odbc.so") +
                             "\n\n[MDBTools]\nDescription=MDBTools Driver\nDriver=" + driverLibrary("libmdbodbc.so") +
                             "\n";
        writeFile(folder.filePath("odbcinst.ini"), list.toUtf8());
        writeFile(folder.filePath("odbc.ini"), QByteArray());
        setenv("ODBCSYSINI", folder.path().toLocal8Bit().constData(), 1);
        // This is given as a bare file name, which is looked up inside the ODBCSYSINI folder set
        // just above.
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", folder.filePath("odbc.ini").toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)written;
}

}  // namespace test_support
