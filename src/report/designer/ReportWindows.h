#pragma once
// One report's windows and printer: the preview, the designer and printing to
// a printer, with what the host adds to them. The engine below knows none of
// them; whoever shows or prints a report builds one of these over it.

#include "report/designer/ReportPrinter.h"

#include <functional>

class QMenuBar;
class QWidget;

namespace report {

class Report;

// Extension points of the designer window.
struct DesignerHooks {
    // Adds the host's own menus to the designer's menu bar.
    std::function<void(QMenuBar& menuBar, Report& report, QWidget* designer)> extendMenu;
    // Replaces the designer's save command; returns true when the save is done.
    std::function<bool(Report& report, QWidget* designer)> saveTemplate;
};

class ReportWindows {
public:
    explicit ReportWindows(Report& report, DesignerHooks hooks = {}) : report_(report), hooks_(std::move(hooks)) {}

    Report& report() { return report_; }
    DesignerHooks& designerHooks() { return hooks_; }
    void setPrintDialogFunction(PrintDialogFunction f) { printDialog_ = std::move(f); }

    // Builds the pages and shows them in the modal preview window.
    void showReport(QWidget* parent = nullptr);
    // Opens the designer modally.
    void designReport(QWidget* parent = nullptr);
    // One complete print job per copy (at least one), each built afresh. The
    // print dialog, when the report asks for it, comes before every copy, so
    // cancelling one copy still asks for the next. False when any copy was
    // cancelled; throws ReportError.
    bool printReport(int copies = 1, QWidget* parent = nullptr);
    // Prints the pages already built as one job; false when the print dialog
    // was cancelled.
    bool printPreparedReport(QWidget* parent = nullptr);

private:
    Report& report_;
    DesignerHooks hooks_;
    PrintDialogFunction printDialog_ = showQtPrintDialog;
};

}  // namespace report
