#pragma once
// A driver list of the test's own (ODBCSYSINI pointing at a temporary folder),
// so the tests need the drivers installed but not the machine's list of them:
// "SQLite3" and "MDBTools", as Debian's packages name them.

namespace test_support {

// Writes the list and points unixODBC at it, once per process; call it before
// the first connection.
void usePrivateOdbcDrivers();

}  // namespace test_support
