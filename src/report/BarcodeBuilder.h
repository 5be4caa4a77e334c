#pragma once
// Bar codes through libzint, drawn as filled rectangles in millimetres so they
// stay sharp at any resolution.

#include "report/ReportTemplate.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace report {

struct BarcodeRequest {
    // code128, ean13, ean8, upca, upce, code39, code93, itf14, codabar,
    // gs1-128, datamatrix, pdf417, qr
    QString type;
    QString data;
    QRectF boxMm;
    bool showText = true;
    BarcodeTextLayout layout = BarcodeTextLayout::Standard;
    bool quietZones = true;
    double centeredTextHeightMm = 3;  // the Centered layout's line, in the object's font
};

struct BarcodeText {
    QRectF rect;  // mm
    QString text;
    HAlign align = HAlign::Center;
    double sizePt = 0;  // 0: the object's own font size (Centered layout)
};

struct BarcodeShape {
    std::vector<QRectF> bars;  // mm, inside the requested box
    std::vector<BarcodeText> texts;
    // Why the value cannot be drawn (an unknown type, a value the symbology
    // cannot hold); the shape is empty then.
    QString error;
};

// The request for a template's bar-code object showing `data` in `boxMm`.
BarcodeRequest barcodeRequestFor(const ReportObject& object, const QString& data, const QRectF& boxMm);
BarcodeShape buildBarcode(const BarcodeRequest& request);
// The first form: no quiet zones, one centred line of text; throws
// ReportError where the request form sets `error`.
BarcodeShape buildBarcode(const QString& type, const QString& data, const QRectF& boxMm, bool showText,
                          double textHeightMm);
// The types buildBarcode knows.
QStringList barcodeTypes();

}  // namespace report
