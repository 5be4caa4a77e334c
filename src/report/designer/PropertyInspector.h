#pragma once
// The object inspector: the properties of what is selected (objects, a band,
// or the page when nothing is) as a table of editors made from
// PropertyTable's rows. An edit applies to every selected object it fits and
// is one undo step; successive steps of one number merge.

#include "PropertyRow.h"

#include <QTableWidget>
#include <functional>
#include <vector>

namespace report {

class TemplateEditor;
struct ReportTemplate;

class PropertyInspector : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyInspector(TemplateEditor& editor, QWidget* parent = nullptr);

    void refresh();

private:
    // A row bound to what is selected now.
    struct BoundRow {
        QString key;
        QString caption;
        PropertyKind kind;
        QStringList choices;
        QString suffix;
        QVariant value;
        std::function<void(ReportTemplate&, const QVariant&)> apply;
    };

    std::vector<BoundRow> bindObjects() const;
    std::vector<BoundRow> bindBand(int band) const;
    std::vector<BoundRow> bindPage() const;
    // Editors read and write rows_[index], so they stay right while the
    // selection changes to another thing with the same rows.
    QWidget* makeEditor(int index);
    void showValue(int index);
    void commit(int index, const QVariant& value);

    TemplateEditor& editor_;
    std::vector<BoundRow> rows_;
};

}  // namespace report
