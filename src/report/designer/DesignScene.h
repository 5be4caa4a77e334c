#pragma once
// The canvas's scene, in millimetres: the page with its margins and grid,
// the bands stacked down the page at true height (each with a caption strip
// above it), and their objects. It is rebuilt from the template after every
// change and writes moves and resizes back as one undo step.

#include "ObjectPainter.h"
#include "ObjectRef.h"

#include <QGraphicsScene>
#include <memory>
#include <vector>

namespace report {

class BandItem;
class ObjectItem;
class TemplateEditor;

class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit DesignScene(TemplateEditor& editor, QObject* parent = nullptr);
    ~DesignScene() override;

    void rebuild();

    bool snapping() const { return snapping_; }
    void setSnapping(bool on) { snapping_ = on; }
    double gridMm() const { return gridMm_; }
    // A band-relative position on the grid when snapping is on.
    QPointF snapped(const QPointF& mm) const;

    // The band under a scene point (its area or caption), or -1.
    int bandAt(const QPointF& scenePos) const;
    // The scene position of a band's top-left corner.
    QPointF bandOrigin(int band) const;
    QRectF pageRect() const { return page_; }
    // Screen pixels per millimetre in the canvas showing this scene.
    double pixelsPerMm() const;
    // The same for an item, from the design scene it is on; off one, a
    // default zoom and no grid.
    static double pixelsPerMmOf(const QGraphicsItem& item);
    static QPointF snappedFor(const QGraphicsItem& item, const QPointF& mm);

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void commitGeometry();
    void pushSelection();
    void showSelection();

    TemplateEditor& editor_;
    std::unique_ptr<ObjectPainter> painter_;
    std::vector<BandItem*> bands_;
    std::vector<ObjectItem*> objects_;
    QRectF page_;
    QRectF content_;
    bool snapping_ = true;
    double gridMm_ = 1;
    bool rebuilding_ = false;
};

}  // namespace report
