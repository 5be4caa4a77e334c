#pragma once
// Built pages as one HTML file: each page a box of absolutely placed items,
// pictures inline.

#include "report/PreparedReport.h"

#include <QString>

namespace report {

void exportHtml(const PreparedReport& report, const QString& path);

}  // namespace report
