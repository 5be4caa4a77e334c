#pragma once
// The texts of built pages as a table, for spreadsheets: one row per line of
// text on a page (items sharing a top edge), left to right.

#include "report/PreparedReport.h"

#include <QString>

namespace report {

void exportCsv(const PreparedReport& report, const QString& path);
void exportXlsx(const PreparedReport& report, const QString& path);

}  // namespace report
