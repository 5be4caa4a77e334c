#pragma once
// Draws built pages on any paint device: printer, PDF writer or image. The
// painter works in device pixels; millimetres are converted with the device's
// resolution so thin lines and small fonts land where the template put them.

#include "report/PreparedReport.h"

#include <QImage>

class QPainter;

namespace report {

// Paints the page with its top-left corner at the painter's origin.
void paintPage(QPainter& painter, const PreparedPage& page, double dpiX, double dpiY);

// The page as a picture at the given resolution, on white.
QImage renderPageImage(const PreparedPage& page, double dpi, QImage::Format format = QImage::Format_RGB32);

}  // namespace report
