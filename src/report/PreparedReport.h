#pragma once
// Built pages: what the renderer draws, in millimetres from the page's top-left
// corner. The same pages go to the preview, the printer and every export.

#include "report/ReportTemplate.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <vector>

namespace report {

struct PreparedItem {
    enum Kind { Text, Line, Rect, Image, Bars } kind = Text;
    QString name;  // the template object it came from
    QRectF rect;   // mm
    QString text;
    FontStyle font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool clip = false;
    int rotation = 0;  // degrees, counter-clockwise
    double lineSpacing = 1;
    QColor textColor = Qt::black;
    QColor backColor;  // invalid: none
    FrameStyle frame;
    QLineF line;  // mm, Line items
    double lineWidthMm = 0.2;
    QColor fill;
    QImage image;
    bool smoothImage = true;   // false keeps QR modules sharp
    std::vector<QRectF> bars;  // mm, filled black

    void translate(double dx, double dy)
    {
        rect.translate(dx, dy);
        line.translate(dx, dy);
        for (QRectF& bar : bars)
            bar.translate(dx, dy);
    }
};

// The picture as PNG bytes, how pictures travel in saved pages and exports.
QByteArray pngBytes(const QImage& image);

struct PreparedPage {
    double width = 210, height = 297;  // mm
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    bool empty() const { return pages.empty(); }
};

}  // namespace report
