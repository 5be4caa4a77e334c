#pragma once
// Built pages as pictures. JPEG and PNG write one file per page: a one-page
// report goes to the path as given; a report of several pages goes to
// "<name>_<n><.ext>" beside it (page numbers from 1), e.g. out.jpg ->
// out_1.jpg, out_2.jpg. TIFF writes one multi-page file.

#include "report/PreparedReport.h"

#include <QString>
#include <QStringList>

namespace report {

// Screen resolution: the JPEG filter at scale 1 gives 96 dots per inch.
constexpr double kPictureExportDpi = 96;

// Returns the files written.
QStringList exportPictures(const PreparedReport& report, const QString& path, const char* format,
                           double dpi = kPictureExportDpi);
void exportTiff(const PreparedReport& report, const QString& path);

// Names the picture exports use for each page.
QStringList picturePageNames(const QString& path, int pageCount);

}  // namespace report
