#pragma once
// Bar codes through libzint, drawn as filled rectangles in millimetres so they
// stay sharp at any resolution. Supports "code128", "ean13" and "qr".

#include <QRectF>
#include <QString>
#include <vector>

namespace report {

struct BarcodeShape {
    std::vector<QRectF> bars;  // mm, inside the requested box
    QRectF textBox;            // where the human-readable text goes (empty: none)
    QString text;              // the human-readable text, with any check digit the symbol adds
};

// Throws ReportError for an unknown type or data the symbology refuses.
BarcodeShape buildBarcode(const QString& type, const QString& data, const QRectF& boxMm, bool showText, double textHeightMm);

}  // namespace report
