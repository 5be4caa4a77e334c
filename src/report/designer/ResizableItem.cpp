/*
 * Implements grip resizing by routing mouse presses and moves either to resizeTo or to the normal
 * item handling.
 */
#include "ResizableItem.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

namespace report {

ResizableItem::ResizableItem(Qt::CursorShape gripCursor, QGraphicsItem* parent)
    : QGraphicsItem(parent), gripCursor_(gripCursor)
{
    // Hover events are off by default; without them the cursor would never change over the grip.
    setAcceptHoverEvents(true);
}

void ResizableItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Recomputed on every press, so a press off the grip ends any earlier resize mode.
    resizing_ = event->button() == Qt::LeftButton && onResizeGrip(event->pos());
    if (resizing_) {
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void ResizableItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!resizing_) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    // resizeTo changes the bounding rectangle, and the scene must be told before it changes.
    prepareGeometryChange();
    resizeTo(event->pos());
    update();
}

void ResizableItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(onResizeGrip(event->pos()) ? gripCursor_ : Qt::ArrowCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

}  // namespace report
