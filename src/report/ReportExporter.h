#pragma once
// Export filters for built pages. Each throws ReportError when it cannot write.
//
// Picture exports write one file per page: a one-page report goes to the path
// as given; a report of several pages goes to "<name>_<n><.ext>" beside it
// (page numbers from 1), e.g. out.jpg -> out_1.jpg, out_2.jpg. TIFF writes
// one multi-page file.

#include "report/PreparedReport.h"

#include <QString>
#include <QStringList>

namespace report {

enum class ExportFormat { Pdf, Jpeg, Png, Tiff, Html, Csv, Xlsx };

// By file extension; Pdf when the extension is unknown.
ExportFormat exportFormatForPath(const QString& path);

// Screen resolution: the JPEG filter at scale 1 gives 96 dots per inch.
constexpr double kPictureExportDpi = 96;

void exportPdf(const PreparedReport& report, const QString& path, const QString& title = {});
QStringList exportPictures(const PreparedReport& report, const QString& path, const char* format,
                           double dpi = kPictureExportDpi);
void exportHtml(const PreparedReport& report, const QString& path);
// Text items, one table row per line of text on the page (items sharing a top
// edge), left to right.
void exportCsv(const PreparedReport& report, const QString& path);
void exportXlsx(const PreparedReport& report, const QString& path);

// Dispatches by format; returns the files written.
QStringList exportReport(const PreparedReport& report, const QString& path, ExportFormat format);

// Names the picture exports use for each page.
QStringList picturePageNames(const QString& path, int pageCount);

}  // namespace report
