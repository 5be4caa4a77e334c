#pragma once
// Built pages as a PDF, each page in its own size.

#include "report/PreparedReport.h"

#include <QString>

namespace report {

void exportPdf(const PreparedReport& report, const QString& path, const QString& title = {});

}  // namespace report
