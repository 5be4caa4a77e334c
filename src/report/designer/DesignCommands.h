#pragma once
// The designer's editing commands over the selection: add and delete bands
// and objects, copy and paste, align, same size, nudge, and the memo a field
// dropped on a band becomes. Each is one undo step.

#include "report/ReportTemplate.h"

#include <QObject>
#include <QPointF>
#include <functional>

namespace report {

class TemplateEditor;

class DesignCommands : public QObject {
    Q_OBJECT
public:
    enum class Alignment { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre };
    enum class Sizing { Width, Height, Both };

    explicit DesignCommands(TemplateEditor& editor, QObject* parent = nullptr);

    void addBand(BandKind kind);
    void addObject(ObjectKind kind);
    // A memo showing `expression`, at a band-relative point of `band`.
    void addFieldMemo(int band, const QPointF& atMm, const QString& expression);
    void deleteSelection();
    void copy();
    void paste();
    void align(Alignment how);
    void sameSize(Sizing how);
    void nudge(double dxMm, double dyMm, bool resize);

private:
    ReportObject newObject(ObjectKind kind, const ReportTemplate& t, int band) const;
    void insertObject(const QString& text, int band, ReportObject object);
    // One step to undo that fits every selected object to the first one
    // selected; nothing with fewer than two selected.
    void matchFirstSelected(const QString& text, const std::function<void(ReportObject&, const ReportObject&)>& fit);

    TemplateEditor& editor_;
};

}  // namespace report
