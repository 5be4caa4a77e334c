/*
 * Turns a text value into a QImage by trying a data: URL, then a file path, then bare base64, and
 * fits a picture into a box keeping its proportions. Every decoding route ends in
 * pictureFromBytes, so a value no route can read gives a null image.
 */
#include "report/PictureSource.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace report {

namespace {

// Paths are short; base64 pictures are long and never name a file.
constexpr int kLongestPath = 4096;

QImage fromDataUrl(const QString& url)
{
    const int comma = url.indexOf(',');
    if (comma < 0)
        return {};
    // Skips the five characters of "data:"; the header is what lies before the comma, such as
    // image/png;base64.
    const QString header = url.mid(5, comma - 5);
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                                 ? QByteArray::fromBase64(payload)
                                 : QByteArray::fromPercentEncoding(payload);
    return pictureFromBytes(bytes);
}

QImage fromBase64(const QString& text)
{
    QByteArray compact = text.toLatin1();
    // Line breaks and spaces are dropped first, since base64 wrapped over lines would otherwise
    // abort the strict decode below.
    compact.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return pictureFromBytes(*decoded);
}

}  // namespace

QImage pictureFromBytes(const QByteArray& bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

QImage loadPicture(const QString& value, const QString& folder)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return fromDataUrl(text);
    // A text longer than this goes straight to base64 without a file lookup; a short one that
    // names no existing file falls through to base64 as well.
    if (text.size() <= kLongestPath) {
        QString path = text;
        if (QFileInfo(path).isRelative() && !folder.isEmpty())
            path = QDir(folder).filePath(path);
        if (QFileInfo(path).isFile())
            return QImage(path);
    }
    return fromBase64(text);
}

QRectF fittedKeepingAspect(const QSize& imageSize, const QRectF& box)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return box;
    // Example: a 200×100 image in a 50×50 box gives scale min(0.25, 0.5) = 0.25, a 50×25 rect
    // moved down 12.5 to centre it.
    const double scale = std::min(box.width() / imageSize.width(), box.height() / imageSize.height());
    const double w = imageSize.width() * scale, h = imageSize.height() * scale;
    return QRectF(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

}  // namespace report
