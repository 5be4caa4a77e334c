#pragma once
// A ruler in millimetres along the canvas's top or left edge, measured from
// the page's corner and following the canvas's zoom and scrolling.

#include <QWidget>

namespace report {

class DesignView;

class DesignRuler : public QWidget {
    Q_OBJECT
public:
    DesignRuler(Qt::Orientation orientation, DesignView* view, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    DesignView* view_;
};

}  // namespace report
