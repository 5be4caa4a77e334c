/*
 * Paints built pages with a QPainter. paintPage turns the page's millimetres into device units
 * through a Scale made from the device's dots per inch, then walks the items in order, so later
 * items cover earlier ones. Texts go through drawText, which also draws their frames.
 * renderPageImage sizes a white image from the page's millimetres and the resolution, then hands
 * it to paintPage. paintPage saves the painter before drawing and restores it after, so the caller
 * gets its pen, brush and hints back.
 */
#include "report/ReportRenderer.h"

#include "report/ReportFonts.h"

#include <QPainter>
#include <cmath>

namespace report {

namespace {

// Device units per millimetre on each axis; at 300 dpi that is 300 / 25.4 ≈ 11.81.
struct Scale {
    double x, y;
    QRectF rect(const QRectF& mm) const { return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y); }
    QPointF point(const QPointF& mm) const { return QPointF(mm.x() * x, mm.y() * y); }
    // A pen is never thinner than one device unit: 0.05 mm at 96 dpi is about 0.19 units, so it is
    // drawn 1 unit wide and hairlines stay visible.
    double width(double mm) const { return std::max(1.0, mm * x); }
};

// A double line maps to solid because drawFrameSide draws its two lines itself, each with a solid
// pen.
Qt::PenStyle penStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Dash: return Qt::DashLine;
    case LineStyle::Dot: return Qt::DotLine;
    case LineStyle::DashDot: return Qt::DashDotLine;
    case LineStyle::Solid:
    case LineStyle::Double: break;
    }
    return Qt::SolidLine;
}

// One side of a frame; a double line is two lines, each a third of the width,
// the outer on the box's edge and the inner a third further in.
void drawFrameSide(QPainter& p, const Scale& s, const QLineF& edge, const QPointF& inward, const FrameStyle& frame,
                   FrameSide side)
{
    // The side's own width and style win over the frame's when the template sets them.
    const double width = frame.widthOf(side);
    const LineStyle style = frame.styleOf(side);
    if (style != LineStyle::Double) {
        p.setPen(QPen(frame.color, s.width(width), penStyle(style)));
        p.drawLine(QLineF(s.point(edge.p1()), s.point(edge.p2())));
        return;
    }
    // A 0.6 mm double frame gives two 0.2 mm lines, the second moved 0.4 mm along `inward`.
    p.setPen(QPen(frame.color, s.width(width / 3)));
    p.drawLine(QLineF(s.point(edge.p1()), s.point(edge.p2())));
    const QPointF in = inward * (width * 2 / 3);
    p.drawLine(QLineF(s.point(edge.p1() + in), s.point(edge.p2() + in)));
}

// Each side's `inward` is a unit vector pointing into the box, so a double line's second stroke
// lands inside the box on every side.
void drawFrame(QPainter& p, const Scale& s, const QRectF& r, const FrameStyle& frame)
{
    if (!frame.any())
        return;
    if (frame.has(FrameLeft))
        drawFrameSide(p, s, QLineF(r.topLeft(), r.bottomLeft()), {1, 0}, frame, FrameLeft);
    if (frame.has(FrameTop))
        drawFrameSide(p, s, QLineF(r.topLeft(), r.topRight()), {0, 1}, frame, FrameTop);
    if (frame.has(FrameRight))
        drawFrameSide(p, s, QLineF(r.topRight(), r.bottomRight()), {-1, 0}, frame, FrameRight);
    if (frame.has(FrameBottom))
        drawFrameSide(p, s, QLineF(r.bottomLeft(), r.bottomRight()), {0, -1}, frame, FrameBottom);
}

// The background is filled first, then the text, then the frame, so the frame stays on top of
// both.
void drawText(QPainter& p, const Scale& s, const PreparedItem& item)
{
    QRectF box = s.rect(item.rect);
    if (item.backColor.isValid())
        p.fillRect(box, item.backColor);
    p.setFont(makeFont(item.font));
    p.setPen(item.textColor.isValid() ? item.textColor : QColor(Qt::black));
    // Most texts are neither clipped nor turned: they skip saving the
    // painter, which costs a PDF a state change per text.
    const bool ownState = item.clip || item.rotation;
    // save() comes before the clip and the turn so that the one restore() below undoes both.
    if (ownState) {
        p.save();
        // IntersectClip keeps any clip the caller already set and narrows it to the box.
        if (item.clip)
            p.setClipRect(box, Qt::IntersectClip);
    }
    if (item.rotation) {
        // Turned about the box's centre; a quarter turn swaps its sides.
        const QPointF centre = box.center();
        p.translate(centre);
        // QPainter turns clockwise on a y-down device, while template angles are
        // counter-clockwise, hence the negative angle.
        p.rotate(-item.rotation);
        // A 40 × 10 mm box turned 90 degrees becomes a 10-wide, 40-high box centred on the origin,
        // so the text wraps to the box's height on the page.
        const bool sideways = item.rotation == 90 || item.rotation == 270;
        const QSizeF size = sideways ? box.size().transposed() : box.size();
        box = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    }
    // Without clipping, TextDontClip lets text that does not fit spill past the box instead of
    // being cut.
    const int flags = textFlags(item.hAlign, item.vAlign, item.wordWrap) | (item.clip ? 0 : Qt::TextDontClip);
    if (item.lineSpacing != 1)
        drawSpacedText(p, box, flags, item.text, item.lineSpacing);
    else
        p.drawText(box, flags, item.text);
    if (ownState)
        p.restore();
    // The frame is drawn after restore(), from the item's millimetre rect, so it is neither
    // clipped nor turned.
    drawFrame(p, s, item.rect, item.frame);
}

}  // namespace

void paintPage(QPainter& p, const PreparedPage& page, double dpiX, double dpiY)
{
    const Scale s{dpiX / 25.4, dpiY / 25.4};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem& item : page.items) {
        switch (item.kind) {
        case PreparedItem::Text: drawText(p, s, item); break;
        case PreparedItem::Line:
            // FlatCap ends the line exactly at its end points instead of half a pen width beyond
            // them.
            p.setPen(QPen(Qt::black, s.width(item.lineWidthMm), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(s.point(item.line.p1()), s.point(item.line.p2()));
            break;
        case PreparedItem::Rect:
            // A rectangle with no line width has no outline, only its fill if it has one.
            p.setPen(item.lineWidthMm > 0 ? QPen(Qt::black, s.width(item.lineWidthMm)) : QPen(Qt::NoPen));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawRect(s.rect(item.rect));
            // The brush is cleared so that later rectangles without a fill are not painted with
            // this one's.
            p.setBrush(Qt::NoBrush);
            break;
        case PreparedItem::Image:
            p.setRenderHint(QPainter::SmoothPixmapTransform, item.smoothImage);
            p.drawImage(s.rect(item.rect), item.image);
            break;
        case PreparedItem::Bars:
            // Antialiasing is off so bar edges fall on whole pixels without grey seams between
            // bars; it is turned back on for the items that follow.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const QRectF& bar : item.bars)
                p.drawRect(s.rect(bar));
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
    }
    p.restore();
}

QImage renderPageImage(const PreparedPage& page, double dpi, QImage::Format format)
{
    // An A4 width of 210 mm at 96 dpi gives 210 / 25.4 × 96 ≈ 793.7, so the image is 794 pixels
    // wide; tiny pages still get at least 1 pixel.
    const int w = std::max(1, int(std::lround(page.width / 25.4 * dpi)));
    const int h = std::max(1, int(std::lround(page.height / 25.4 * dpi)));
    QImage image(w, h, format);
    // Dots per metre are stored so the image keeps its resolution: 96 dpi gives 96 / 0.0254 ≈
    // 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage holds undefined pixels, so the page starts from white.
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, page, dpi, dpi);
    return image;
}

}  // namespace report
