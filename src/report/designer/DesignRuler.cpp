/*
 * Draws a millimetre ruler strip next to the design view and repaints whenever the view zooms or
 * scrolls. Each paint finds where scene point (0,0) falls on the strip by mapping through the
 * shared parent widget. It then draws one tick per visible millimetre, with longer ticks every
 * five and ten and a number at each ten.
 */
#include "DesignRuler.h"

#include "DesignView.h"

#include <QPainter>
#include <cmath>

namespace report {

namespace {
constexpr int kThickness = 20;
}

DesignRuler::DesignRuler(Qt::Orientation orientation, DesignView* view, QWidget* parent)
    : QWidget(parent), orientation_(orientation), view_(view)
{
    // Only the strip's thickness is fixed; its length follows the layout.
    if (orientation_ == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    // qOverload picks the no-argument update(), because QWidget::update is overloaded.
    connect(view_, &DesignView::zoomChanged, this, qOverload<>(&QWidget::update));
    connect(view_, &DesignView::viewMoved, this, qOverload<>(&QWidget::update));
}

QSize DesignRuler::sizeHint() const { return QSize(kThickness, kThickness); }

void DesignRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf2, 0xf2, 0xf2));
    p.setPen(QColor(0x60, 0x60, 0x60));
    const bool horizontal = orientation_ == Qt::Horizontal;
    // Where scene millimetre 0 lands on this ruler (the view sits beside it).
    const QPoint origin = view_->mapFromScene(QPointF(0, 0)) + view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)) -
                          mapTo(parentWidget(), QPoint(0, 0));
    const double zero = horizontal ? origin.x() : origin.y();
    const double perMm = view_->pixelsPerMm();
    const int length = horizontal ? width() : height();
    // The millimetres that cover the strip. With zero at 30 px, 4 px/mm and a 200 px strip, first
    // = floor(-7.5) = -8 and last = ceil(42.5) = 43.
    const int first = int(std::floor(-zero / perMm)), last = int(std::ceil((length - zero) / perMm));
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (int mm = first; mm <= last; ++mm) {
        const double at = zero + mm * perMm;
        const bool ten = mm % 10 == 0, five = mm % 5 == 0;
        // Below 3 px per mm the single-millimetre ticks would crowd, so only fives and tens are
        // drawn.
        if (!ten && !five && perMm < 3)
            continue;
        const double tick = ten ? kThickness * 0.6 : (five ? kThickness * 0.4 : kThickness * 0.2);
        if (horizontal)
            p.drawLine(QPointF(at, kThickness), QPointF(at, kThickness - tick));
        else
            p.drawLine(QPointF(kThickness, at), QPointF(kThickness - tick, at));
        // A label needs at least 24 px between tens, which means 2.4 px/mm or more, so the numbers
        // do not overlap.
        if (ten && perMm * 10 >= 24) {
            const QString label = QString::number(mm);
            if (horizontal)
                p.drawText(QPointF(at + 2, 9), label);
            else
                p.drawText(QPointF(1, at + 10), label);
        }
    }
}

}  // namespace report
