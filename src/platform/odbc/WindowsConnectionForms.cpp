/*
 * Turns a page's connection string into one for local drivers: a Jet or ACE provider becomes a new
 * MDBTools string, an MSDASQL provider passes its ODBC part to odbcForm, and a string without a
 * provider goes to odbcForm as it is. odbcForm swaps known Windows driver names for local ones and
 * adds StepAPI for SQLite3.
 */
#include "platform/odbc/WindowsConnectionForms.h"

#include <array>
#include <utility>

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // sameKey on the leading part, so "MSDASQL.1" matches the prefix "MSDASQL" in any case.
    return text.size() >= prefix.size() && OdbcConnectionString::sameKey(text.substr(0, prefix.size()), prefix);
}

// Windows ODBC driver names and the driver of this machine that reads the same files.
std::optional<std::string_view> linuxDriverFor(std::string_view windowsDriver)
{
    // Both Access driver names map to the same local driver; parse has already taken the braces
    // off a driver name.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> drivers = {{
        {"SQLite3 ODBC Driver", WindowsConnectionForms::kSqliteDriver},
        {"Microsoft Access Driver (*.mdb)", WindowsConnectionForms::kAccessDriver},
        {"Microsoft Access Driver (*.mdb, *.accdb)", WindowsConnectionForms::kAccessDriver},
    }};
    for (const auto& [windows, replacement] : drivers)
        if (OdbcConnectionString::sameKey(windows, windowsDriver))
            return replacement;
    return std::nullopt;
}

// An ODBC string with Windows driver names replaced; `original` is returned
// untouched when nothing needs changing.
std::string odbcForm(OdbcConnectionString odbc, std::string_view original)
{
    bool changed = false;
    // Example: "Driver={SQLite3 ODBC Driver};Database=x.db" becomes
    // "Driver=SQLite3;Database=x.db;StepAPI=1".
    if (const auto windows = odbc.value("Driver")) {
        if (const auto replacement = linuxDriverFor(*windows)) {
            odbc.set("Driver", std::string(*replacement));
            changed = true;
        }
    }
    if (OdbcConnectionString::sameKey(WindowsConnectionForms::driverOf(odbc), WindowsConnectionForms::kSqliteDriver) &&
        !odbc.value("StepAPI")) {
        odbc.set("StepAPI", "1");
        changed = true;
    }
    // With nothing changed, the caller's text comes back byte for byte rather than rewritten by
    // text().
    return changed ? odbc.text() : std::string(original);
}

}  // namespace

std::string WindowsConnectionForms::driverOf(const OdbcConnectionString& odbc)
{
    // A DSN=... string has no Driver key and gives an empty name.
    return odbc.value("Driver").value_or(std::string());
}

std::optional<std::string> WindowsConnectionForms::toOdbc(std::string_view pageText)
{
    OdbcConnectionString parsed = OdbcConnectionString::parse(pageText);
    const auto provider = parsed.value("Provider");
    if (!provider)
        return odbcForm(std::move(parsed), pageText);

    if (startsWithIgnoringCase(*provider, "Microsoft.Jet.OLEDB") ||
        startsWithIgnoringCase(*provider, "Microsoft.ACE.OLEDB")) {
        const auto file = parsed.value("Data Source");
        if (!file || file->empty())
            return std::nullopt;
        // Only the driver and the file are carried over; no other attribute of the ADO string is.
        OdbcConnectionString odbc;
        odbc.set("Driver", std::string(kAccessDriver));
        odbc.set("DBQ", *file);
        return odbc.text();
    }
    if (startsWithIgnoringCase(*provider, "MSDASQL")) {
        // The ODBC provider passes its other attributes (or its Extended
        // Properties) on to the driver manager.
        if (const auto extended = parsed.value("Extended Properties"); extended && !extended->empty())
            return odbcForm(OdbcConnectionString::parse(*extended), *extended);
        parsed.remove("Provider");
        parsed.remove("Persist Security Info");
        // Here the result is rebuilt from the parsed attributes even when odbcForm changes
        // nothing.
        return odbcForm(parsed, parsed.text());
    }
    // No local driver serves other providers.
    return std::nullopt;
}
