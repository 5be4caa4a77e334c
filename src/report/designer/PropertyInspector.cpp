/*
 * Shows and edits the properties of the current selection as a two-column table. refresh picks the
 * target (selected objects first, then the selected band, else the page) and binds each fitting
 * PropertyTable row into a BoundRow: the value now shown plus an apply closure that holds band and
 * object indexes, not pointers. If the new row keys match the old ones, the existing editors stay
 * and only get new values; otherwise the table is rebuilt with one editor per row. Editors call
 * commit with their row index. commit hands apply to TemplateEditor::change as one undo step, so
 * the template's change signal leads back into refresh.
 */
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
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

namespace report {

// Both signals rebuild or refill the rows, so after any edit, undo or selection change the table
// shows the template as it now stands.
PropertyInspector::PropertyInspector(TemplateEditor& editor, QWidget* parent) : QTableWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("inspector"));
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("属性"), tr("值")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    connect(&editor_, &TemplateEditor::selectionChanged, this, &PropertyInspector::refresh);
    connect(&editor_, &TemplateEditor::templateChanged, this, &PropertyInspector::refresh);
    refresh();
}

// Needs at least one selected object, since it reads refs.front(); refresh only calls it then.
std::vector<PropertyInspector::BoundRow> PropertyInspector::bindObjects() const
{
    const std::vector<ObjectRef> refs = editor_.selectedObjects();
    const ReportTemplate& t = editor_.reportTemplate();
    const ReportObject& first = t.bands[refs.front().band].objects[refs.front().object];
    std::vector<BoundRow> rows;
    // Which rows appear and what they show come from the first selected object only. With a Memo
    // first and a Line second, the Memo rows are listed and a Memo row such as font size is
    // written only to the Memo.
    for (const PropertyRow<ReportObject>& row : PropertyTable::objectRows()) {
        if (!row.applies(first))
            continue;
        rows.push_back({row.key, row.caption, row.kind, row.choices, row.suffix, row.get(first),
                        [refs, row](ReportTemplate& edited, const QVariant& v) {
                            for (const ObjectRef& ref : refs) {
                                ReportObject& o = edited.bands[ref.band].objects[ref.object];
                                // Objects the row does not fit are skipped rather than given a
                                // value they cannot use.
                                if (row.applies(o))
                                    row.set(o, v);
                            }
                        }});
    }
    return rows;
}

// The band's index is captured, and the band's kind decides which rows apply, so a group header
// gets condition rows that a data band does not.
std::vector<PropertyInspector::BoundRow> PropertyInspector::bindBand(int band) const
{
    const Band& b = editor_.reportTemplate().bands[band];
    std::vector<BoundRow> rows;
    for (const PropertyRow<Band>& row : PropertyTable::bandRows())
        if (row.applies(b))
            rows.push_back(
                {row.key, row.caption, row.kind, row.choices, row.suffix, row.get(b),
                 [band, row](ReportTemplate& edited, const QVariant& v) { row.set(edited.bands[band], v); }});
    return rows;
}

// Every page row is listed without checking applies.
std::vector<PropertyInspector::BoundRow> PropertyInspector::bindPage() const
{
    std::vector<BoundRow> rows;
    for (const PropertyRow<PageSetup>& row : PropertyTable::pageRows())
        rows.push_back({row.key, row.caption, row.kind, row.choices, row.suffix, row.get(editor_.reportTemplate().page),
                        [row](ReportTemplate& edited, const QVariant& v) { row.set(edited.page, v); }});
    return rows;
}

// Objects take precedence over a selected band, and a band over the page.
void PropertyInspector::refresh()
{
    std::vector<BoundRow> rows;
    if (!editor_.selectedObjects().empty())
        rows = bindObjects();
    else if (editor_.selectedBand() >= 0)
        rows = bindBand(editor_.selectedBand());
    else
        rows = bindPage();
    // The two-range std::equal also compares lengths, and only keys are compared, so a value
    // change alone never rebuilds. Going from one Memo to another gives equal keys and keeps the
    // editors.
    const bool sameRows = std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                                     [](const BoundRow& a, const BoundRow& b) { return a.key == b.key; });
    rows_ = std::move(rows);
    if (sameRows) {
        // The editors stay (and keep the focus); only their values change.
        for (size_t i = 0; i < rows_.size(); ++i)
            showValue(int(i));
        return;
    }
    // The old editors are deleted later: unname them now so nothing finds them.
    for (QWidget* old : findChildren<QWidget*>())
        if (old->objectName().startsWith(QLatin1String("property_")))
            old->setObjectName(QString());
    // Rows are laid out again from scratch: a caption item in column 0 and a fresh editor in
    // column 1 for every bound row.
    clearContents();
    setRowCount(int(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto* caption = new QTableWidgetItem(rows_[i].caption);
        // Enabled only: the caption can be neither edited nor selected.
        caption->setFlags(Qt::ItemIsEnabled);
        setItem(int(i), 0, caption);
        // The editor must be in the cell before showValue, which looks it up with cellWidget.
        setCellWidget(int(i), 1, makeEditor(int(i)));
        showValue(int(i));
    }
}

void PropertyInspector::commit(int index, const QVariant& value)
{
    const BoundRow& row = rows_.at(size_t(index));
    // An editor re-emitting the value already in the template makes no undo step. row.value is not
    // updated here; the refresh that follows the change rebinds it.
    if (value == row.value)
        return;
    // Numbers stepping and names typed into a combo box merge into one step;
    // a tick, a choice or a finished text is one step each.
    const bool merges = row.kind == PropertyKind::Number || row.kind == PropertyKind::DataSet ||
                        row.kind == PropertyKind::FontFamily;
    // The selection is spelled out, e.g. "0.2,1.3," for objects 2 of band 0 and 3 of band 1, so
    // stepping the same property on another selection starts a new undo step.
    QString where;
    for (const ObjectRef& ref : editor_.selectedObjects())
        where += QStringLiteral("%1.%2,").arg(ref.band).arg(ref.object);
    // Masking to 30 bits and adding 3 puts every merging key in 3..0x40000002; rows that do not
    // merge pass -1.
    const int mergeKey = merges ? int(qHash(row.key + where + QString::number(editor_.selectedBand())) & 0x3fffffff) + 3
                                : -1;
    // apply is copied out because the change can trigger refresh, which replaces rows_ and leaves
    // `row` dangling.
    const auto apply = row.apply;
    editor_.change(
        tr("修改%1").arg(row.caption), [apply, value](ReportTemplate& t) { apply(t, value); }, mergeKey);
}

void PropertyInspector::showValue(int index)
{
    const BoundRow& row = rows_.at(size_t(index));
    QWidget* widget = cellWidget(index, 1);
    // Blocking signals stops the editor from echoing the shown value back into commit.
    const QSignalBlocker quiet(widget);
    switch (row.kind) {
    case PropertyKind::Number: static_cast<QDoubleSpinBox*>(widget)->setValue(row.value.toDouble()); break;
    case PropertyKind::Text: static_cast<QLineEdit*>(widget)->setText(row.value.toString()); break;
    case PropertyKind::Flag: static_cast<QCheckBox*>(widget)->setChecked(row.value.toBool()); break;
    case PropertyKind::Choice: static_cast<QComboBox*>(widget)->setCurrentIndex(row.value.toInt()); break;
    case PropertyKind::FontFamily:
    case PropertyKind::DataSet:
        // The text is set only when it differs, so a combo box the user is typing into is not
        // rewritten when the template already holds that text.
        if (static_cast<QComboBox*>(widget)->currentText() != row.value.toString())
            static_cast<QComboBox*>(widget)->setEditText(row.value.toString());
        break;
    case PropertyKind::Colour: {
        // The colour editor is a holder widget; blocking the holder does not block its line edit,
        // so the edit gets its own blocker.
        auto* edit = widget->findChild<QLineEdit*>();
        const QSignalBlocker quietEdit(edit);
        edit->setText(row.value.toString());
        break;
    }
    }
}

// Each editor's signal calls commit with its row index, never with the row itself.
QWidget* PropertyInspector::makeEditor(int index)
{
    const BoundRow& row = rows_.at(size_t(index));
    QWidget* widget = nullptr;
    switch (row.kind) {
    case PropertyKind::Number: {
        auto* box = new QDoubleSpinBox;
        // Values outside -10000..10000 are clamped by the spin box.
        box->setRange(-10000, 10000);
        box->setDecimals(2);
        box->setSuffix(row.suffix);
        // Without keyboard tracking a typed number commits once, when finished, not at every
        // keystroke; arrow steps still commit each time and merge into one undo step.
        box->setKeyboardTracking(false);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, index](double v) { commit(index, v); });
        widget = box;
        break;
    }
    case PropertyKind::Text: {
        auto* edit = new QLineEdit;
        connect(edit, &QLineEdit::editingFinished, this, [this, index, edit] { commit(index, edit->text()); });
        widget = edit;
        break;
    }
    case PropertyKind::Flag: {
        auto* box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [this, index](bool on) { commit(index, on); });
        widget = box;
        break;
    }
    case PropertyKind::Choice: {
        auto* box = new QComboBox;
        box->addItems(row.choices);
        connect(box, &QComboBox::currentIndexChanged, this, [this, index](int i) { commit(index, i); });
        widget = box;
        break;
    }
    case PropertyKind::FontFamily: {
        auto* box = new QFontComboBox;
        box->setEditable(true);
        connect(box, &QComboBox::currentTextChanged, this, [this, index](const QString& family) {
            // While the field is cleared to type a new name the empty text is not committed.
            if (!family.isEmpty())
                commit(index, family);
        });
        widget = box;
        break;
    }
    case PropertyKind::DataSet: {
        auto* box = new QComboBox;
        box->setEditable(true);
        // The empty first entry lets a band be set to no data set.
        box->addItem(QString());
        for (ReportDataSet* ds : editor_.report().dataSets())
            box->addItem(ds->alias());
        // Every change of text commits, whether chosen from the list or typed, and successive
        // typed steps merge into one undo step.
        connect(box, &QComboBox::currentTextChanged, this,
                [this, index](const QString& alias) { commit(index, alias); });
        widget = box;
        break;
    }
    case PropertyKind::Colour: {
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(holder);
        // The name goes on the line edit inside the holder, and the early return below skips
        // naming the holder.
        edit->setObjectName(QStringLiteral("property_") + row.key);
        edit->setPlaceholderText(tr("无"));
        auto* pick = new QToolButton(holder);
        pick->setText(QStringLiteral("…"));
        layout->addWidget(edit);
        layout->addWidget(pick);
        connect(edit, &QLineEdit::editingFinished, this, [this, index, edit] {
            const QString name = edit->text().trimmed();
            // An empty name clears the colour; a name QColor does not accept commits nothing. A
            // valid one is stored in #rrggbb form, so "red" commits "#ff0000".
            if (name.isEmpty() || QColor::isValidColorName(name))
                commit(index, name.isEmpty() ? QString() : QColor(name).name());
        });
        connect(pick, &QToolButton::clicked, this, [this, index] {
            // The dialog starts from the value in rows_ when clicked, not when the editor was
            // made; cancelling gives an invalid colour and commits nothing.
            const QColor c = QColorDialog::getColor(QColor(rows_.at(size_t(index)).value.toString()), this);
            if (c.isValid())
                commit(index, c.name());
        });
        return holder;
    }
    }
    widget->setObjectName(QStringLiteral("property_") + row.key);
    return widget;
}

}  // namespace report
