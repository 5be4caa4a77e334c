#pragma once
// The data the designer was opened with: the report's data sets and their
// fields, and the "_" variables of the print body. Dragging an entry gives
// its bracketed expression ("[goods.name]", "[_shop]") to the canvas. The
// host's functions are listed too.

#include <QTreeWidget>

namespace report {

class Report;

class DataTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DataTree(Report& report, QWidget* parent = nullptr);

    void refresh();
    // The expression an entry stands for, or empty for a heading.
    static QString expressionOf(const QTreeWidgetItem* item);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    Report& report_;
};

}  // namespace report
