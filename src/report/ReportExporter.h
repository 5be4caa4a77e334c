#pragma once
// Export of built pages, by format. Each filter throws ReportError when it
// cannot write; the filters themselves are in the headers included here.

#include "report/HtmlExport.h"
#include "report/PdfExport.h"
#include "report/PictureExport.h"
#include "report/PreparedReport.h"
#include "report/TableExport.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace report {

enum class ExportFormat { Pdf, Jpeg, Png, Tiff, Html, Csv, Xlsx };

// By file extension, any letter case; nothing when the extension is none of them.
std::optional<ExportFormat> knownExportFormat(const QString& path);
// By file extension; Pdf when the extension is unknown.
ExportFormat exportFormatForPath(const QString& path);

// Dispatches by format; returns the files written.
QStringList exportReport(const PreparedReport& report, const QString& path, ExportFormat format);

}  // namespace report
