#pragma once
// The prepared-report file (".rmp"): built pages as versioned JSON, pictures as
// base64 PNG, gzip-compressed, so a saved report opens again in the preview
// exactly as built.
//
//   { "format": "tillhost-prepared", "version": 1,
//     "pages": [ { "width": 80, "height": 120, "items": [ { "kind": "text", ... } ] } ] }

#include "report/PreparedReport.h"

#include <QString>

namespace report {

void savePreparedReportFile(const PreparedReport& report, const QString& path);
// Throws ReportError when the file is missing or not a prepared report.
PreparedReport loadPreparedReportFile(const QString& path);

}  // namespace report
