/*
 * Prints the pages of a prepared report as a single QPrinter job, sizing the paper for each page
 * to that page's own millimetre size with no margins. The printer is checked and set up first. The
 * optional dialog may then change it, and only after that does a QPainter open the job, paint each
 * page and close it. Failures before or during painting surface as ReportError, and a cancelled
 * dialog is the only false result.
 */
#include "report/designer/ReportPrinter.h"

#include "report/ReportError.h"
#include "report/ReportRenderer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

QPageSize pageSizeOf(const PreparedPage& page)
{
    // ExactMatch keeps the page's own size, e.g. an 80 x 200 mm slip, rather than letting Qt snap
    // it to a nearby standard paper.
    return QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

bool showQtPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool printPages(const PreparedReport& report, const QString& printerName, const QString& jobName,
                const PrintDialogFunction& dialog, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        if (QPrinterInfo::printerInfo(printerName).isNull())
            throw ReportError(QStringLiteral("printer \"%1\" not found").arg(printerName));
        printer.setPrinterName(printerName);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw ReportError(QStringLiteral("no printer is installed"));
    }
    printer.setDocName(jobName);
    // Full page with zero margins puts the painter origin at the paper's corner, so page
    // coordinates need no offset.
    printer.setFullPage(true);
    printer.setCollateCopies(false);
    // The first page's size is set before the dialog so the dialog shows it; with no pages the
    // printer keeps its own default size and the loop paints nothing.
    if (!report.pages.empty())
        printer.setPageSize(pageSizeOf(report.pages.front()));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (dialog && !dialog(printer, parent))
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("cannot print to \"%1\"").arg(printer.printerName()));
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A later page's size and margins must be set before newPage(), which starts the next
            // sheet with them; this lets one job mix page sizes.
            printer.setPageSize(pageSizeOf(report.pages[i]));
            printer.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (!printer.newPage())
                throw ReportError(QStringLiteral("printing to \"%1\" failed").arg(printer.printerName()));
        }
        paintPage(painter, report.pages[i], printer.resolution(), printer.resolution());
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("printing to \"%1\" failed").arg(printer.printerName()));
    return true;
}

}  // namespace report
