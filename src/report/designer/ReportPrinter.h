#pragma once
// Printing built pages with QPrinter: to a CUPS queue by name (the default
// queue when the name is empty). Each call is one complete print job.

#include "report/PreparedReport.h"

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace report {

// Shows a print dialog for the printer; false when the user cancels.
using PrintDialogFunction = std::function<bool(QPrinter& printer, QWidget* parent)>;

bool showQtPrintDialog(QPrinter& printer, QWidget* parent);

// Returns false when the dialog was cancelled; throws ReportError when the
// printer cannot be opened or the job fails.
bool printPages(const PreparedReport& report, const QString& printerName, const QString& jobName,
                const PrintDialogFunction& dialog, QWidget* parent);

}  // namespace report
