#include "report/ReportRenderer.h"

#include "report/ReportFonts.h"

#include <QPainter>
#include <cmath>

namespace report {

namespace {

struct Scale {
    double x, y;
    QRectF rect(const QRectF& mm) const { return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y); }
    QPointF point(const QPointF& mm) const { return QPointF(mm.x() * x, mm.y() * y); }
    double width(double mm) const { return std::max(1.0, mm * x); }
};

void drawFrame(QPainter& p, const Scale& s, const QRectF& r, const FrameStyle& frame)
{
    if (!frame.any())
        return;
    p.setPen(QPen(Qt::black, s.width(frame.widthMm)));
    const QRectF d = s.rect(r);
    if (frame.left) p.drawLine(d.topLeft(), d.bottomLeft());
    if (frame.top) p.drawLine(d.topLeft(), d.topRight());
    if (frame.right) p.drawLine(d.topRight(), d.bottomRight());
    if (frame.bottom) p.drawLine(d.bottomLeft(), d.bottomRight());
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
        case PreparedItem::Text: {
            QFont font = makeFont(item.font);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(s.rect(item.rect), textFlags(item.hAlign, item.vAlign, item.wordWrap) | Qt::TextDontClip, item.text);
            drawFrame(p, s, item.rect, item.frame);
            break;
        }
        case PreparedItem::Line:
            p.setPen(QPen(Qt::black, s.width(item.lineWidthMm), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(s.point(item.line.p1()), s.point(item.line.p2()));
            break;
        case PreparedItem::Rect:
            p.setPen(item.lineWidthMm > 0 ? QPen(Qt::black, s.width(item.lineWidthMm)) : QPen(Qt::NoPen));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawRect(s.rect(item.rect));
            p.setBrush(Qt::NoBrush);
            break;
        case PreparedItem::Image:
            p.setRenderHint(QPainter::SmoothPixmapTransform, item.smoothImage);
            p.drawImage(s.rect(item.rect), item.image);
            break;
        case PreparedItem::Bars:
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
    const int w = std::max(1, int(std::lround(page.width / 25.4 * dpi)));
    const int h = std::max(1, int(std::lround(page.height / 25.4 * dpi)));
    QImage image(w, h, format);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, page, dpi, dpi);
    return image;
}

}  // namespace report
