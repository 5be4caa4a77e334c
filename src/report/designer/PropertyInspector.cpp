#include "PropertyInspector.h"

#include "PropertyTable.h"
#include "TemplateEditor.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

namespace report {

PropertyInspector::PropertyInspector(TemplateEditor& editor, QWidget* parent) : QTableWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("inspector"));
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("属性"), tr("值")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    connect(&editor_, &TemplateEditor::selectionChanged, this, &PropertyInspector::refresh);
    connect(&editor_, &TemplateEditor::templateChanged, this, [this] {
        if (!applying_)
            refresh();
    });
    refresh();
}

std::vector<PropertyInspector::BoundRow> PropertyInspector::bindObjects() const
{
    const std::vector<ObjectRef> refs = editor_.selectedObjects();
    const ReportTemplate& t = editor_.reportTemplate();
    const ReportObject& first = t.bands[refs.front().band].objects[refs.front().object];
    std::vector<BoundRow> rows;
    for (const PropertyRow<ReportObject>& row : PropertyTable::objectRows()) {
        if (!row.applies(first))
            continue;
        rows.push_back({row.key, row.caption, row.kind, row.choices, row.suffix, row.get(first),
                        [refs, row](ReportTemplate& edited, const QVariant& v) {
                            for (const ObjectRef& ref : refs) {
                                ReportObject& o = edited.bands[ref.band].objects[ref.object];
                                if (row.applies(o))
                                    row.set(o, v);
                            }
                        }});
    }
    return rows;
}

std::vector<PropertyInspector::BoundRow> PropertyInspector::bindBand(int band) const
{
    const Band& b = editor_.reportTemplate().bands[band];
    std::vector<BoundRow> rows;
    for (const PropertyRow<Band>& row : PropertyTable::bandRows())
        if (row.applies(b))
            rows.push_back({row.key, row.caption, row.kind, row.choices, row.suffix, row.get(b),
                            [band, row](ReportTemplate& edited, const QVariant& v) { row.set(edited.bands[band], v); }});
    return rows;
}

std::vector<PropertyInspector::BoundRow> PropertyInspector::bindPage() const
{
    std::vector<BoundRow> rows;
    for (const PropertyRow<PageSetup>& row : PropertyTable::pageRows())
        rows.push_back({row.key, row.caption, row.kind, row.choices, row.suffix, row.get(editor_.reportTemplate().page),
                        [row](ReportTemplate& edited, const QVariant& v) { row.set(edited.page, v); }});
    return rows;
}

void PropertyInspector::refresh()
{
    if (!editor_.selectedObjects().empty())
        rows_ = bindObjects();
    else if (editor_.selectedBand() >= 0)
        rows_ = bindBand(editor_.selectedBand());
    else
        rows_ = bindPage();
    // The old editors are deleted later: unname them now so nothing finds them.
    for (QWidget* old : findChildren<QWidget*>())
        if (old->objectName().startsWith(QLatin1String("property_")))
            old->setObjectName(QString());
    clearContents();
    setRowCount(int(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto* caption = new QTableWidgetItem(rows_[i].caption);
        caption->setFlags(Qt::ItemIsEnabled);
        setItem(int(i), 0, caption);
        setCellWidget(int(i), 1, makeEditor(rows_[i]));
    }
}

void PropertyInspector::commit(const BoundRow& row, const QVariant& value)
{
    // Numbers stepping and names typed into a combo box merge into one step;
    // a tick, a choice or a finished text is one step each.
    const bool merges = row.kind == PropertyKind::Number || row.kind == PropertyKind::DataSet ||
                        row.kind == PropertyKind::FontFamily;
    QString where;
    for (const ObjectRef& ref : editor_.selectedObjects())
        where += QStringLiteral("%1.%2,").arg(ref.band).arg(ref.object);
    const int mergeKey = merges ? int(qHash(row.key + where + QString::number(editor_.selectedBand())) & 0x3fffffff) + 3 : -1;
    applying_ = true;
    const auto apply = row.apply;
    editor_.change(tr("修改%1").arg(row.caption), [apply, value](ReportTemplate& t) { apply(t, value); }, mergeKey);
    applying_ = false;
}

QWidget* PropertyInspector::makeEditor(const BoundRow& row)
{
    QWidget* widget = nullptr;
    switch (row.kind) {
    case PropertyKind::Number: {
        auto* box = new QDoubleSpinBox;
        box->setRange(-10000, 10000);
        box->setDecimals(2);
        box->setSuffix(row.suffix);
        box->setKeyboardTracking(false);
        box->setValue(row.value.toDouble());
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, row](double v) { commit(row, v); });
        widget = box;
        break;
    }
    case PropertyKind::Text: {
        auto* edit = new QLineEdit(row.value.toString());
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
            if (edit->text() != row.value.toString())
                commit(row, edit->text());
        });
        widget = edit;
        break;
    }
    case PropertyKind::Flag: {
        auto* box = new QCheckBox;
        box->setChecked(row.value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, row](bool on) { commit(row, on); });
        widget = box;
        break;
    }
    case PropertyKind::Choice: {
        auto* box = new QComboBox;
        box->addItems(row.choices);
        box->setCurrentIndex(row.value.toInt());
        connect(box, &QComboBox::currentIndexChanged, this, [this, row](int i) { commit(row, i); });
        widget = box;
        break;
    }
    case PropertyKind::FontFamily: {
        auto* box = new QFontComboBox;
        box->setCurrentFont(QFont(row.value.toString()));
        box->setEditable(true);
        box->setEditText(row.value.toString());
        connect(box, &QComboBox::currentTextChanged, this, [this, row](const QString& family) {
            if (!family.isEmpty() && family != row.value.toString())
                commit(row, family);
        });
        widget = box;
        break;
    }
    case PropertyKind::DataSet: {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->addItem(QString());
        for (ReportDataSet* ds : editor_.report().dataSets())
            box->addItem(ds->alias());
        box->setCurrentText(row.value.toString());
        connect(box, &QComboBox::currentTextChanged, this, [this, row](const QString& alias) { commit(row, alias); });
        widget = box;
        break;
    }
    case PropertyKind::Colour: {
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(row.value.toString(), holder);
        edit->setObjectName(QStringLiteral("property_") + row.key);
        edit->setPlaceholderText(tr("无"));
        auto* pick = new QToolButton(holder);
        pick->setText(QStringLiteral("…"));
        layout->addWidget(edit);
        layout->addWidget(pick);
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
            const QString name = edit->text().trimmed();
            if (name != row.value.toString() && (name.isEmpty() || QColor::isValidColorName(name)))
                commit(row, name.isEmpty() ? QString() : QColor(name).name());
        });
        connect(pick, &QToolButton::clicked, this, [this, row] {
            const QColor c = QColorDialog::getColor(QColor(row.value.toString()), this);
            if (c.isValid())
                commit(row, c.name());
        });
        return holder;
    }
    }
    widget->setObjectName(QStringLiteral("property_") + row.key);
    return widget;
}

}  // namespace report
