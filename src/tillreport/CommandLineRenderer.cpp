/*
 * Renders one template without a display. RenderReportFile checks the output extension and the
 * template, then makes a ReportHost that works in a temporary folder. It feeds the host the body
 * file as JSON user data under id 1, then loads, prepares and exports. Each failure surfaces as a
 * RenderError carrying the reason.
 */
#include "tillreport/CommandLineRenderer.h"

#include "common/Codec.h"
#include "report/ReportError.h"
#include "report/ReportExporter.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray readBody(const QString& path, const ReportHost& host)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw RenderError("cannot read the body " + path.toStdString());
    // The size check comes before readAll, so the host can refuse the body before it is read into
    // memory.
    host.refuseLargerThanAllowed("body", file.size());
    return file.readAll();
}

}  // namespace

QStringList RenderReportFile(const QString& templatePath, const QString& bodyPath, const QString& outputPath)
{
    const std::optional<report::ExportFormat> format = report::knownExportFormat(outputPath);
    if (!format)
        throw RenderError("unknown output type " + QFileInfo(outputPath).suffix().toStdString() +
                          " (pdf, png, jpg, tif, html, csv or xlsx)");
    if (!QFileInfo(templatePath).isFile())
        throw RenderError("no template at " + templatePath.toStdString());

    // QR pictures a template makes go to a folder of this run's own.
    QTemporaryDir work;
    // Clears variables left by an earlier render in this process, so none carry into this report.
    report::ReportVariables::global().clear();
    ReportHost host(work.path().toStdString());
    const QByteArray body = readBody(bodyPath, host);
    try {
        // The body is converted from UTF-8 to the code page before the host parses it; a parse
        // failure is rethrown as a RenderError.
        host.createUserData(1, {"", codec::utf8ToAnsi(body.toStdString()), "JSON"});
    } catch (const std::exception& e) {
        throw RenderError(std::string("the body is not a JSON object: ") + e.what());
    }
    try {
        host.loadTemplate(codec::utf16ToAnsi(templatePath));
        host.prepareReport();
        return host.exportAs(codec::utf16ToAnsi(outputPath), *format);
    } catch (const std::exception& e) {
        throw RenderError(e.what());
    }
}
