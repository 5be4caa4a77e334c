#pragma once
// The baseline the report benchmarks measure against: Qt WebEngine loading an
// HTML page and printing it to PDF (printToPdf), timed from load to file.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPageLayout>
#include <QString>
#include <QWebEnginePage>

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

}  // namespace bench
