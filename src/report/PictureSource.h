#pragma once
// Pictures for picture objects: what a field or the template holds may be a
// file path, a data: URL or the image bytes in base64.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

namespace report {

// A null image when the value is none of those or the bytes are no picture.
// Relative paths are read from `folder`.
QImage loadPicture(const QString& value, const QString& folder);
QImage pictureFromBytes(const QByteArray& bytes);

// Where a picture of `imageSize` sits in `box` when it keeps its proportions:
// as large as fits, centred.
QRectF fittedKeepingAspect(const QSize& imageSize, const QRectF& box);

}  // namespace report
