#pragma once
// One undoable change of the template: the whole template before and after.
// Templates are small, so whole copies keep undo exact (a template undone is
// the template that was) without a command class per kind of edit.

#include "report/ReportTemplate.h"

#include <QUndoCommand>
#include <functional>

namespace report {

class TemplateChangeCommand : public QUndoCommand {
public:
    // `apply` puts a template into the report and refreshes the views.
    TemplateChangeCommand(const QString& text, ReportTemplate before, ReportTemplate after, int mergeKey,
                          std::function<void(const ReportTemplate&)> apply);

    void undo() override;
    void redo() override;
    int id() const override { return mergeKey_; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    ReportTemplate before_;
    ReportTemplate after_;
    int mergeKey_;
    std::function<void(const ReportTemplate&)> apply_;
};

}  // namespace report
