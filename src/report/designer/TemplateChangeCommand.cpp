#include "TemplateChangeCommand.h"

namespace report {

TemplateChangeCommand::TemplateChangeCommand(const QString& text, ReportTemplate before, ReportTemplate after,
                                             int mergeKey, std::function<void(const ReportTemplate&)> apply)
    : QUndoCommand(text),
      before_(std::move(before)),
      after_(std::move(after)),
      mergeKey_(mergeKey),
      apply_(std::move(apply))
{
}

void TemplateChangeCommand::undo() { apply_(before_); }

void TemplateChangeCommand::redo() { apply_(after_); }

bool TemplateChangeCommand::mergeWith(const QUndoCommand* other)
{
    // Only successive edits of one property in one place share a key: the
    // spin box stepping through values is one step to undo.
    if (other->id() != id())
        return false;
    after_ = static_cast<const TemplateChangeCommand*>(other)->after_;
    return true;
}

}  // namespace report
