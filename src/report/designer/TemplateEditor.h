#pragma once
// The designer's document: the report's template, every change to it as an
// undo step, and what is selected. Views read the template from here and
// change it only through change(), so each edit can be undone.

#include "ObjectRef.h"
#include "report/ReportTemplate.h"

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <vector>

namespace report {

class Report;

class TemplateEditor : public QObject {
    Q_OBJECT
public:
    explicit TemplateEditor(Report& report, QObject* parent = nullptr);

    Report& report() { return report_; }
    const ReportTemplate& reportTemplate() const;
    QUndoStack& undoStack() { return undo_; }

    // Edits a copy of the template and pushes the change. Edits with the same
    // non-zero mergeKey in a row undo as one step.
    void change(const QString& text, const std::function<void(ReportTemplate&)>& edit, int mergeKey = -1);

    // The template was replaced from outside (new, open): views start again
    // and the history is dropped.
    void restart();

    // Selection: objects in the order they were picked (the first one is the
    // reference for align and same-size), or a band when no object is picked.
    const std::vector<ObjectRef>& selectedObjects() const { return selection_; }
    int selectedBand() const { return selectedBand_; }
    void select(std::vector<ObjectRef> objects, int band = -1);
    // The band new objects go to: the selected band, the band of the first
    // selected object, else the first data band, else the first band.
    int targetBand() const;

    // A name no object of the template has yet: prefix + smallest free number.
    QString freeObjectName(const QString& prefix) const;
    QString freeBandName(const QString& prefix) const;

signals:
    void templateChanged();
    void selectionChanged();

private:
    void apply(const ReportTemplate& t);
    void dropStaleSelection();

    Report& report_;
    QUndoStack undo_;
    std::vector<ObjectRef> selection_;
    int selectedBand_ = -1;
};

}  // namespace report
