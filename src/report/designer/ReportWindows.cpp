/*
 * Runs a report's preview and designer as modal dialogs and prints it, building fresh pages before
 * previewing and before every printed copy.
 */
#include "report/designer/ReportWindows.h"

#include "report/Report.h"
#include "report/designer/ReportDesigner.h"
#include "report/designer/ReportPreview.h"

#include <QFileInfo>
#include <algorithm>

namespace report {

void ReportWindows::showReport(QWidget* parent)
{
    report_.prepareReport();
    ReportPreview preview(*this, parent);
    preview.exec();
}

void ReportWindows::designReport(QWidget* parent)
{
    ReportDesigner designer(*this, parent);
    designer.exec();
}

bool ReportWindows::printReport(int copies, QWidget* parent)
{
    bool everyCopyPrinted = true;
    // A copies value of 0 or below still prints one copy.
    for (int i = 0; i < std::max(1, copies); ++i) {
        report_.prepareReport();
        // The print call comes first so that short-circuiting on an earlier cancelled copy does
        // not skip the copies after it.
        everyCopyPrinted = printPreparedReport(parent) && everyCopyPrinted;
    }
    return everyCopyPrinted;
}

bool ReportWindows::printPreparedReport(QWidget* parent)
{
    // A file named sales.v2.frx, for example, gives the job name sales.v2.
    const QString jobName = report_.isUntitled() ? QStringLiteral("report")
                                                 : QFileInfo(report_.fileName()).completeBaseName();
    return printPages(report_.preparedReport(), report_.printerName(), jobName,
                      report_.showPrintDialog() ? printDialog_ : PrintDialogFunction(), parent);
}

}  // namespace report
