/*
 * Draws a template band in millimetre coordinates: the band area runs from y 0 to its height, and
 * a caption strip sits at negative y above it, both inside boundingRect(). Dragging the bottom
 * edge sets height_, snapped by the scene and floored at 1 mm.
 */
#include "BandItem.h"

#include "DesignNames.h"

#include "DesignScene.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kEdgePixels = 4;
constexpr double kMinimumHeightMm = 1;
}  // namespace

namespace report {

BandItem::BandItem(const Band& band, int index, double widthMm, QGraphicsItem* parent)
    : ResizableItem(Qt::SizeVerCursor, parent), index_(index), width_(widthMm), height_(band.height)
{
    caption_ = DesignNames::bandCaption(band.kind) + QStringLiteral(": ") + band.name;
    if (!band.dataSet.isEmpty())
        caption_ += QStringLiteral("  [%1]").arg(band.dataSet);
    setFlags(ItemIsSelectable);
    setToolTip(band.name);
    // Below the default z of 0, so objects placed on the band draw over it.
    setZValue(-1);
}

QRectF BandItem::boundingRect() const { return QRectF(0, -kCaptionMm, width_, height_ + kCaptionMm); }

bool BandItem::onResizeGrip(const QPointF& local) const
{
    // The grip tolerance is kept in screen pixels: at 4 pixels per mm, the grip is the last 1 mm
    // above the bottom edge.
    const double pixelsPerMm = DesignScene::pixelsPerMmOf(*this);
    // Inside the band only: below it the next band's caption takes the mouse.
    return local.y() <= height_ && (height_ - local.y()) * pixelsPerMm <= kEdgePixels;
}

void BandItem::resizeTo(const QPointF& local)
{
    const double bottom = DesignScene::snappedFor(*this, QPointF(0, local.y())).y();
    height_ = std::max(kMinimumHeightMm, bottom);
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF strip(0, -kCaptionMm, width_, kCaptionMm);
    painter->fillRect(strip, isSelected() ? QColor(0xb8, 0xcc, 0xf0) : QColor(0xe4, 0xe8, 0xf0));
    painter->setPen(QPen(QColor(0x90, 0x98, 0xa8), 0));
    painter->drawRect(QRectF(0, 0, width_, height_));
    // The caption in screen pixels so it reads the same at every zoom.
    painter->save();
    const QTransform t = painter->worldTransform();
    const QRectF screenStrip = t.mapRect(strip);
    painter->resetTransform();
    QFont font = painter->font();
    // The font is 60% of the strip's screen height and never under 8 pixels: a 5 mm strip at 4
    // pixels per mm is 20 pixels, which gives 12.
    font.setPixelSize(std::max(8, int(screenStrip.height() * 0.6)));
    painter->setFont(font);
    painter->setPen(QColor(0x30, 0x38, 0x48));
    painter->drawText(screenStrip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
    painter->restore();
}

}  // namespace report
