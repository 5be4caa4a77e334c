#pragma once
// The patterns of FormatFloat and FormatDateTime, as page developers write
// them for the report designer they know.

#include <QDateTime>
#include <QString>

namespace report {

// Delphi-style number pattern: "0.00", "#,##0.00", "0.##", with literal text around.
QString formatNumberPattern(const QString& pattern, double value);
// Date pattern with yyyy, yy, mm, dd, hh, nn (minutes), ss; mm after hh is minutes.
QString formatDateTimePattern(const QString& pattern, const QDateTime& time);
// A date and time as the engine writes them (Date, Time, Now); a time alone
// falls on the fallback's day. Throws ReportError for any other text.
QDateTime readDateTime(const QString& text, const QDateTime& fallback);

}  // namespace report
