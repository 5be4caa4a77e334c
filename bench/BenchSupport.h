#pragma once
// What the end-to-end benchmarks share: a page to run in, a way to time a
// script until the page says it is done, and the median of several rounds.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The text as a double-quoted script string literal.
inline QString scriptLiteral(QString text)
{
    text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\r", "\\r").replace("\n", "\\n");
    return "\"" + text + "\"";
}

// Loads HTML into the page and waits until it has loaded.
inline void loadHtml(QWebEnginePage& page, const QString& html, const QUrl& baseUrl = QUrl("http://bench.invalid/"))
{
    QEventLoop loaded;
    auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
    page.setHtml(html, baseUrl);
    loaded.exec();
    QObject::disconnect(connection);
}

// Runs `script` and times it until `consoleMessages` (a signal of the page that
// carries each console line) brings `doneText`; -1 when it does not within the limit.
template <typename Page, typename Signal>
double secondsUntilConsole(Page& page, Signal consoleMessages, const QString& script, const QString& doneText,
                           int limitMs)
{
    QEventLoop loop;
    bool done = false;
    auto connection = QObject::connect(&page, consoleMessages, [&](const QString& text) {
        if (text == doneText) {
            done = true;
            loop.quit();
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    page.runJavaScript(script);
    guard.start(limitMs);
    loop.exec();
    QObject::disconnect(connection);
    return done ? timer.nsecsElapsed() / 1e9 : -1;
}

}  // namespace bench
