// tillreport <template.rmf> <body.json> <out>: renders a report template with a
// print body to PDF, PNG, JPEG, TIFF, HTML, CSV or xlsx by the output's extension.
// Needs no display. Exit status 0 on success; otherwise one line on stderr.

#include "tillreport/CommandLineRenderer.h"

#include <QGuiApplication>
#include <cstdio>

namespace {

// Qt's notes about the environment (no runtime folder, font fallbacks) are not
// the tool's to print: stderr carries only the reason a render failed.
void dropQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "tillreport: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tillreport <template.rmf> <body.json> <out.pdf|png|jpg|tif|html|csv|xlsx>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropQtNotes);
    QGuiApplication app(argc, argv);
    try {
        RenderReportFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                         QString::fromLocal8Bit(argv[3]));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillreport: %s\n", e.what());
        return 1;
    }
}
