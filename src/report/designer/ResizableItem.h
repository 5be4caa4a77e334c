#pragma once
// A canvas item with a grip the mouse drags to resize it. Pressing on the grip
// starts a resize; while it lasts, moves go to resizeTo instead of the usual
// item drag. Hovering over the grip shows the resize cursor.

#include <QGraphicsItem>

namespace report {

class ResizableItem : public QGraphicsItem {
protected:
    ResizableItem(Qt::CursorShape gripCursor, QGraphicsItem* parent);

    // Whether a point in item coordinates lies on the resize grip.
    virtual bool onResizeGrip(const QPointF& local) const = 0;
    // Takes the size the mouse, at a point in item coordinates, drags to.
    virtual void resizeTo(const QPointF& local) = 0;

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    Qt::CursorShape gripCursor_;
    bool resizing_ = false;
};

}  // namespace report
