#pragma once
// A template object on the canvas, in millimetres inside its band. It paints
// through the engine's renderer (cached per zoom), moves with the mouse and
// resizes by its corner handle; the scene writes the new geometry back.

#include "ObjectPainter.h"
#include "ObjectRef.h"
#include "ResizableItem.h"
#include "report/ReportTemplate.h"

#include <QImage>

namespace report {

class ObjectItem : public ResizableItem {
public:
    enum { Type = UserType + 2 };

    ObjectItem(const ReportObject& object, ObjectRef ref, const ObjectPainter& painter, QGraphicsItem* parent);

    int type() const override { return Type; }
    ObjectRef ref() const { return ref_; }
    // The geometry shown now, in mm inside the band (after a move or resize).
    QRectF geometry() const { return QRectF(pos(), size_); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    // The grip is the corner handle of a selected object.
    bool onResizeGrip(const QPointF& local) const override;
    void resizeTo(const QPointF& local) override;

private:
    ReportObject object_;
    ObjectRef ref_;
    const ObjectPainter& painter_;
    QSizeF size_;
    QImage cache_;
    double cacheScale_ = 0;
};

}  // namespace report
