#pragma once
// The baseline the report benchmarks measure against: Qt WebEngine loading an
// HTML page and printing it to PDF (printToPdf), timed from load to file.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPageLayout>
#include <QString>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace bench {

inline double webEngineSeconds(QWebEnginePage& page, const QString& html, const QString& pdf, const QPageLayout& layout)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    page.setHtml(html);
    loop.exec();
    QObject::disconnect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QObject::connect(&page, &QWebEnginePage::pdfPrintingFinished, &loop, &QEventLoop::quit);
    page.printToPdf(pdf, layout);
    loop.exec();
    QObject::disconnect(&page, &QWebEnginePage::pdfPrintingFinished, &loop, &QEventLoop::quit);
    return timer.nsecsElapsed() / 1e9;
}

// The files and the page a run of the engine against the baseline writes with.
struct PdfRace {
    QTemporaryDir dir;
    const QString enginePdf = dir.filePath(QStringLiteral("engine.pdf"));
    const QString webPdf = dir.filePath(QStringLiteral("web.pdf"));
    QWebEngineProfile profile;
    QWebEnginePage page{&profile};
};

}  // namespace bench
