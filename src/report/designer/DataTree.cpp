/*
 * Fills a drag-only tree from the report: one heading per data set alias with its fields under it,
 * a variables heading, and a functions heading when the report has any. Each leaf keeps its
 * bracketed expression in Qt::UserRole. Headings keep none, so expressionOf() returns empty for
 * them and mimeData() refuses to start a drag.
 */
#include "DataTree.h"

#include "DesignView.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"
#include "report/ReportVariables.h"

#include <QMimeData>

namespace report {

DataTree::DataTree(Report& report, QWidget* parent) : QTreeWidget(parent), report_(report)
{
    setObjectName(QStringLiteral("dataTree"));
    setHeaderLabel(tr("数据"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    refresh();
}

void DataTree::refresh()
{
    // Cleared first so a repeated refresh does not add the entries twice.
    clear();
    for (ReportDataSet* ds : report_.dataSets()) {
        auto* set = new QTreeWidgetItem(this, {ds->alias()});
        QStringList fields;
        ds->fieldsList(fields);
        for (const QString& field : fields) {
            auto* item = new QTreeWidgetItem(set, {field});
            item->setData(0, Qt::UserRole, QStringLiteral("[%1.%2]").arg(ds->alias(), field));
        }
    }
    auto* variables = new QTreeWidgetItem(this, {tr("变量")});
    const auto& all = ReportVariables::global().all();
    for (auto it = all.begin(); it != all.end(); ++it) {
        auto* item = new QTreeWidgetItem(variables, {it.key()});
        item->setData(0, Qt::UserRole, QStringLiteral("[%1]").arg(it.key()));
        item->setToolTip(0, it.value());
    }
    // The host's functions, by category; a dragged one is a call to fill in.
    if (!report_.userFunctions().empty()) {
        auto* functions = new QTreeWidgetItem(this, {tr("函数")});
        for (const UserFunctionInfo& f : report_.userFunctions()) {
            // Text before the first '|' is the label, and the rest follows the category in the
            // tooltip: "Sum|adds values" is labelled "Sum".
            auto* item = new QTreeWidgetItem(functions, {f.description.section('|', 0, 0).trimmed()});
            item->setData(0, Qt::UserRole, QStringLiteral("[%1()]").arg(f.name));
            item->setToolTip(0, f.category + QStringLiteral(": ") + f.description.section('|', 1));
        }
    }
    expandAll();
}

QString DataTree::expressionOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QStringList DataTree::mimeTypes() const { return {QLatin1String(DesignView::kFieldMimeType)}; }

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first dragged item counts; its expression goes out both under the designer's own
    // type and as plain text.
    const QString expression = items.isEmpty() ? QString() : expressionOf(items.first());
    if (expression.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(DesignView::kFieldMimeType), expression.toUtf8());
    mime->setText(expression);
    return mime;
}

}  // namespace report
