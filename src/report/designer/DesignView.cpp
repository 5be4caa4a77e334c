/*
 * A graphics view whose scale is physical millimetres. It turns arrow keys into nudges, Ctrl+wheel
 * into zoom, and accepts field drags. It edits nothing itself: nudges and drops leave as signals
 * in millimetres and scene positions, and zoom and scroll are signalled so the rulers can repaint.
 */
#include "DesignView.h"

#include "DesignScene.h"

#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>

namespace report {

const char* const DesignView::kFieldMimeType = "application/x-tillhost-report-field";

DesignView::DesignView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setZoom(1);
}

// Screen pixels per mm at this zoom: at 96 logical dpi and zoom 1 this is 96 / 25.4 ≈ 3.78.
double DesignView::pixelsPerMm() const { return logicalDpiX() / 25.4 * zoom_; }

void DesignView::setZoom(double zoom)
{
    // The zoom is clamped to 0.25–8. The y scale uses the vertical DPI, while pixelsPerMm reports
    // x only.
    zoom_ = std::clamp(zoom, 0.25, 8.0);
    setTransform(QTransform::fromScale(pixelsPerMm(), logicalDpiY() / 25.4 * zoom_));
    emit zoomChanged();
}

void DesignView::keyPressEvent(QKeyEvent* event)
{
    auto* design = qobject_cast<DesignScene*>(scene());
    // The step is one grid cell when snapping, 0.5 mm otherwise, and Ctrl overrides either with
    // 0.1 mm.
    double step = design && design->snapping() ? design->gridMm() : 0.5;
    if (event->modifiers() & Qt::ControlModifier)
        step = 0.1;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    // Arrow keys are used up here and never reach the base view, so they do not scroll the canvas.
    case Qt::Key_Left: emit nudged(-step, 0, resize); return;
    case Qt::Key_Right: emit nudged(step, 0, resize); return;
    case Qt::Key_Up: emit nudged(0, -step, resize); return;
    case Qt::Key_Down: emit nudged(0, step, resize); return;
    default: QGraphicsView::keyPressEvent(event);
    }
}

void DesignView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each wheel notch multiplies the zoom by 1.25 or 0.8, which cancel each other, within the
        // clamp in setZoom.
        setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void DesignView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    emit viewMoved();
}

void DesignView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kFieldMimeType))
        event->acceptProposedAction();
}

void DesignView::dragMoveEvent(QDragMoveEvent* event)
{
    auto* design = qobject_cast<DesignScene*>(scene());
    // Accepted only over a band, so margins and the grey room refuse the drop.
    if (event->mimeData()->hasFormat(kFieldMimeType) && design &&
        design->bandAt(mapToScene(event->position().toPoint())) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kFieldMimeType))
        return;
    // The payload is read as UTF-8. The position is in scene millimetres, not relative to the
    // band.
    emit fieldDropped(QString::fromUtf8(event->mimeData()->data(kFieldMimeType)),
                      mapToScene(event->position().toPoint()));
    event->acceptProposedAction();
}

}  // namespace report
