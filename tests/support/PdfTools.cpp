/*
 * Runs poppler's command-line tools and parses their output, with runTool() as the shared runner
 * behind pdfText() and pdfInfo().
 */
#include "support/PdfTools.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace test_support {

QString examplesTemplatesFolder() { return sourcePath(QStringLiteral("examples/templates/")); }

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QStringLiteral("<%1 timed out>").arg(program);
    // Only standard output is kept; standard error is dropped.
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdf)
{
    // The final "-" makes pdftotext write to standard output.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString pdfInfo(const QString& pdf, const QString& key)
{
    // Matches a whole "key: value" line, so for key Pages the line "Pages: 3" captures "3".
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(runTool(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

}  // namespace test_support
