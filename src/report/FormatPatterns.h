#pragma once
// The patterns of FormatFloat and FormatDateTime, as page developers write
// them for the report designer they know.

#include "report/ReportTemplate.h"
#include "report/ReportValue.h"

#include <QDateTime>
#include <QString>

namespace report {

// Delphi-style number pattern: "0.00", "#,##0.00", "0.##", with literal text around.
QString formatNumberPattern(const QString& pattern, double value);
// Date pattern, letters in any case: yyyy, yy, m, mm, d, dd, h, hh, n, nn
// (minutes), s, ss, zzz, am/pm and a/p (12-hour clock), text in quotes; m or
// mm right after an hour is minutes.
QString formatDateTimePattern(const QString& pattern, const QDateTime& time);
// A date and time as shops send them: "yyyy-mm-dd", "yyyy/mm/dd" or
// "yyyy.mm.dd", with a time "hh:nn" or "hh:nn:ss" after a space or an ISO
// "T" (fractions and zone dropped); a time alone falls on the fallback's day.
// Throws ReportError for any other text.
QDateTime readDateTime(const QString& text, const QDateTime& fallback);
// A value as a memo's display format prints it; values the format cannot
// read print unchanged.
QString formatDisplayValue(const DisplayFormat& format, const Value& value);

}  // namespace report
