#include "report/PictureExport.h"

#include "report/ExportOutput.h"
#include "report/ReportError.h"
#include "report/ReportRenderer.h"
#include "report/TiffWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// The widest and tallest picture each format holds: JPEG's sixteen-bit sides,
// the side libpng accepts by default, TIFF's thirty-two-bit sides.
qint64 longestSideOf(const char* format)
{
    const QByteArray name(format);
    if (name == "JPEG")
        return 65535;
    if (name == "PNG")
        return 1000000;
    return 0xFFFFFFFFLL;
}

// Every page is measured before any is drawn, so a page no picture can hold
// fails the export with its reason before a file is touched. A page is drawn
// in memory at four bytes a dot, which must stay within what one picture in
// memory may take.
void requirePicturable(const PreparedReport& report, const char* format, double dpi)
{
    constexpr qint64 kLargestPictureBytes = 0x7FFFFFFF;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const qint64 w = std::max<qint64>(1, std::llround(report.pages[i].width / 25.4 * dpi));
        const qint64 h = std::max<qint64>(1, std::llround(report.pages[i].height / 25.4 * dpi));
        const QString size = QStringLiteral("page %1 is %2×%3 dots at %4 dpi").arg(i + 1).arg(w).arg(h).arg(dpi);
        if (w > longestSideOf(format) || h > longestSideOf(format))
            throw ReportError(QStringLiteral("%1, more than a %2 picture can hold").arg(size, QLatin1String(format)));
        if (w * h * 4 > kLargestPictureBytes)
            throw ReportError(QStringLiteral("%1, more than the %2 bytes one page's picture may take")
                                  .arg(size)
                                  .arg(kLargestPictureBytes));
    }
}

}  // namespace

QStringList picturePageNames(const QString& path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size());
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << stem + '_' + QString::number(i) + suffix;
    return names;
}

QStringList exportPictures(const PreparedReport& report, const QString& path, const char* format, double dpi)
{
    requirePicturable(report, format, dpi);
    const QStringList names = picturePageNames(path, int(report.pages.size()));
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const QImage image = renderPageImage(report.pages[i], dpi);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, 90))
            cannotWrite(names[int(i)]);
        writeWhole(names[int(i)], encoded);
    }
    return report.pages.empty() ? QStringList() : names;
}

void exportTiff(const PreparedReport& report, const QString& path)
{
    requirePicturable(report, "TIFF", kPictureExportDpi);
    TiffWriter writer(path, kPictureExportDpi);
    for (const PreparedPage& page : report.pages)
        writer.addPage(renderPageImage(page, kPictureExportDpi));
    writer.finish();
}

}  // namespace report
