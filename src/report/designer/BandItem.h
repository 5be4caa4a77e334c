#pragma once
// A band on the canvas: its area at true size, with a caption strip above it
// naming the kind, the band and the data set it walks. Its bottom edge drags
// to a new height; the scene writes it back.

#include "report/ReportTemplate.h"

#include "ResizableItem.h"

namespace report {

class BandItem : public ResizableItem {
public:
    enum { Type = UserType + 1 };
    static constexpr double kCaptionMm = 5;

    BandItem(const Band& band, int index, double widthMm, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    int index() const { return index_; }
    QRectF area() const { return QRectF(0, 0, width_, height_); }
    // The height shown now (after a drag of the bottom edge).
    double height() const { return height_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // The grip is the bottom edge.
    bool onResizeGrip(const QPointF& local) const override;
    void resizeTo(const QPointF& local) override;

private:
    QString caption_;
    int index_;
    double width_;
    double height_;
};

}  // namespace report
