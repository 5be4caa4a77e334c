#include "report/PictureExport.h"

#include "report/ExportOutput.h"
#include "report/ReportRenderer.h"
#include "report/TiffWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <vector>

namespace report {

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
    std::vector<QImage> pages;
    for (const PreparedPage& page : report.pages) {
        pages.push_back(renderPageImage(page, kPictureExportDpi));
        if (pages.back().isNull())  // too large to hold as a picture
            cannotWrite(path);
    }
    writeWhole(path, encodeTiff(pages, kPictureExportDpi));
}

}  // namespace report
