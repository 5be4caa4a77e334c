#pragma once
// The canvas: shows the design scene at a zoom where 100 % is true size on
// this screen, moves or resizes the selection with the arrow keys, and takes
// data fields dropped from the data tree.

#include <QGraphicsView>

namespace report {

class DesignView : public QGraphicsView {
    Q_OBJECT
public:
    // The drag type of a field from the data tree: its bracketed expression.
    static const char* const kFieldMimeType;

    explicit DesignView(QGraphicsScene* scene, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    double pixelsPerMm() const;

signals:
    void zoomChanged();
    void viewMoved();
    // Arrow keys: move by (dx, dy) mm, or with Shift grow by it.
    void nudged(double dxMm, double dyMm, bool resize);
    void fieldDropped(const QString& expression, const QPointF& scenePos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    double zoom_ = 1;
};

}  // namespace report
