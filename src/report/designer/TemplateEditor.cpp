/*
 * Keeps the designer's template edits as whole-template undo commands and tracks the selection as
 * band and object indexes. change() builds the new template from a copy and pushes a command whose
 * redo runs at once through apply(). As a result, the report, the selection and the views update
 * the same way for a first edit, an undo and a redo. Indexes can point past the end after an undo
 * removes a band or object, so apply() prunes the selection each time.
 */
#include "TemplateEditor.h"

#include "TemplateChangeCommand.h"
#include "report/Report.h"

#include <algorithm>

namespace report {

TemplateEditor::TemplateEditor(Report& report, QObject* parent) : QObject(parent), report_(report) {}

const ReportTemplate& TemplateEditor::reportTemplate() const { return report_.reportTemplate(); }

void TemplateEditor::change(const QString& text, const std::function<void(ReportTemplate&)>& edit, int mergeKey)
{
    // The edit works on a copy; the report keeps the old template until the pushed command's redo
    // runs.
    ReportTemplate after = report_.reportTemplate();
    edit(after);
    // QUndoStack::push calls redo() immediately, which applies the edited copy.
    undo_.push(new TemplateChangeCommand(text, report_.reportTemplate(), std::move(after), mergeKey,
                                         [this](const ReportTemplate& t) { apply(t); }));
}

void TemplateEditor::apply(const ReportTemplate& t)
{
    report_.setReportTemplate(t);
    dropStaleSelection();
    emit templateChanged();
}

void TemplateEditor::restart()
{
    // Nothing is applied here, because the report already holds the new template; only the history
    // and the selection are dropped.
    undo_.clear();
    selection_.clear();
    selectedBand_ = -1;
    emit templateChanged();
    emit selectionChanged();
}

void TemplateEditor::dropStaleSelection()
{
    const auto& bands = report_.reportTemplate().bands;
    const auto stale = [&](const ObjectRef& r) {
        return r.band < 0 || r.band >= int(bands.size()) || r.object < 0 ||
               r.object >= int(bands[r.band].objects.size());
    };
    const size_t before = selection_.size();
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(), stale), selection_.end());
    // Only a band index past the end is reset; -1, meaning no band, is left as is.
    const bool bandGone = selectedBand_ >= int(bands.size());
    if (bandGone)
        selectedBand_ = -1;
    if (before != selection_.size() || bandGone)
        emit selectionChanged();
}

void TemplateEditor::select(std::vector<ObjectRef> objects, int band)
{
    if (objects == selection_ && band == selectedBand_)
        return;
    selection_ = std::move(objects);
    // A band counts as selected only when no object is picked.
    selectedBand_ = selection_.empty() ? band : -1;
    emit selectionChanged();
}

int TemplateEditor::targetBand() const
{
    const auto& bands = report_.reportTemplate().bands;
    if (selectedBand_ >= 0)
        return selectedBand_;
    if (!selection_.empty())
        return selection_.front().band;
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].kind == BandKind::MasterData)
            return int(i);
    return bands.empty() ? -1 : 0;
}

QString TemplateEditor::freeObjectName(const QString& prefix) const
{
    // Counts from 1 over the objects of every band; with Memo1 and Memo3 in use, prefix Memo gives
    // Memo2.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        bool used = false;
        for (const Band& band : report_.reportTemplate().bands)
            for (const ReportObject& o : band.objects)
                used |= o.name == name;
        if (!used)
            return name;
    }
}

QString TemplateEditor::freeBandName(const QString& prefix) const
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        const auto& bands = report_.reportTemplate().bands;
        if (std::none_of(bands.begin(), bands.end(), [&](const Band& b) { return b.name == name; }))
            return name;
    }
}

}  // namespace report
