/*
 * Canvas item for one template object; it holds a copy of the object and its current size.
 * Painting draws an image rendered by ObjectPainter and cached per scale, covering the box plus
 * padding, then adds the outline and, when selected, the corner grip. Moves are snapped in
 * itemChange. Resizes arrive through ResizableItem's onResizeGrip and resizeTo, and geometry()
 * reports the result for the scene to commit.
 */
#include "ObjectItem.h"

#include "DesignScene.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
// The rendered image and the bounding rect extend this far past the box on every side.
constexpr double kPadMm = 1;
constexpr double kHandlePixels = 7;
constexpr double kMinimumMm = 0.5;
}  // namespace

ObjectItem::ObjectItem(const ReportObject& object, ObjectRef ref, const ObjectPainter& painter, QGraphicsItem* parent)
    : ResizableItem(Qt::SizeFDiagCursor, parent),
      object_(object),
      ref_(ref),
      painter_(painter),
      size_(object.width, object.height)
{
    setPos(object.x, object.y);
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges | ItemIsFocusable);
    setToolTip(object.name);
}

QRectF ObjectItem::boundingRect() const
{
    // normalized because a line's size may be negative; the padding covers the area the cached
    // image is drawn into.
    return QRectF(QPointF(0, 0), size_).normalized().adjusted(-kPadMm, -kPadMm, kPadMm, kPadMm);
}

QPainterPath ObjectItem::shape() const
{
    // Lines are thin: they are picked within half a millimetre of their box.
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), size_).normalized().adjusted(-0.5, -0.5, 0.5, 0.5));
    return path;
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The scale is in device pixels, so high-DPI screens get a sharp cache. A new zoom or screen
    // ratio renders again.
    const double scale = painter->worldTransform().m11() * painter->device()->devicePixelRatioF();
    ReportObject shown = object_;
    shown.width = size_.width();
    shown.height = size_.height();
    if (cache_.isNull() || cacheScale_ != scale) {
        cache_ = painter_.render(shown, scale, kPadMm);
        cacheScale_ = scale;
    }
    const QRectF box(QPointF(0, 0), size_);
    painter->drawImage(QRectF(-kPadMm, -kPadMm, box.width() + 2 * kPadMm, box.height() + 2 * kPadMm), cache_);

    const double px = 1 / std::max(0.01, painter->worldTransform().m11());
    // A dotted outline marks boxes that draw no frame of their own; lines and framed memos skip
    // it.
    if (object_.kind != ObjectKind::Line && !(object_.kind == ObjectKind::Memo && object_.frame.any())) {
        painter->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
    }
    if (isSelected()) {
        painter->setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.normalized());
        // The handle is a fixed 7 screen pixels: at 4 px/mm, px is 0.25 and h is 1.75 mm.
        const double h = kHandlePixels * px;
        painter->fillRect(QRectF(box.bottomRight() - QPointF(h, h) / 2, QSizeF(h, h)), QColor(0x20, 0x60, 0xd0));
    }
}

QVariant ObjectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Every move is snapped on the scene's grid, in band-relative coordinates, since the band is
    // the parent.
    if (change == ItemPositionChange)
        return DesignScene::snappedFor(*this, value.toPointF());
    return QGraphicsItem::itemChange(change, value);
}

bool ObjectItem::onResizeGrip(const QPointF& local) const
{
    const double h = kHandlePixels / std::max(0.01, DesignScene::pixelsPerMmOf(*this));
    // The grip is within 7 screen pixels of the bottom-right corner, and it only counts on a
    // selected item.
    return isSelected() && QLineF(local, QPointF(size_.width(), size_.height())).length() <= h;
}

void ObjectItem::resizeTo(const QPointF& local)
{
    // The corner moves to band coordinates to be snapped, then back to item-local coordinates.
    const QPointF corner = DesignScene::snappedFor(*this, local + pos()) - pos();
    // A line keeps its direction's sign; boxes keep a small positive size.
    if (object_.kind == ObjectKind::Line)
        size_ = QSizeF(corner.x(), corner.y());
    else
        size_ = QSizeF(std::max(kMinimumMm, corner.x()), std::max(kMinimumMm, corner.y()));
    // An empty cache makes the next paint render again at the new size.
    cache_ = QImage();
}

}  // namespace report
