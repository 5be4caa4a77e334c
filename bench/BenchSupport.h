#pragma once
// What the end-to-end benchmarks share: a page to run in, a way to time a
// script until the page says it is done, and the median of several rounds.

#include "BenchRatio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <algorithm>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

// The longest gap between two ticks of a 10 ms timer on the main thread: how long
// the window went without answering while a peer or a device did its worst.
class MainThreadStalls {
public:
    MainThreadStalls()
    {
        clock_.start();
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        ticker_.start(10);
    }
    void reset()
    {
        last_ = clock_.elapsed();
        longest_ = 0;
    }
    double longestSeconds()
    {
        QCoreApplication::processEvents();  // the gap that is still open counts too
        return longest_ / 1000.0;
    }

private:
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Chromium refuses to start sandboxed as root; any other user keeps the sandbox,
// as a till does.
inline void switchSandboxOffForRoot()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// `clients` threads each make `perClient` requests (`request(client, i)` is
// true for a good answer) while the main thread runs its event loop, as the
// servers that hand work to it need; requests per second. Failures are said.
// The main thread sleeps between events as a till's does: a loop that polled
// would take one of the machine's cores from both sides of every ratio.
inline double requestsPerSecond(int clients, int perClient, const std::function<bool(int client, int i)>& request)
{
    std::atomic<int> finished{0};
    std::atomic<int> failures{0};
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; i < perClient; ++i)
                if (!request(c, i))
                    ++failures;
            if (++finished == clients)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    }
    loop.exec();  // a quit posted before this runs still ends it
    const double seconds = timer.nsecsElapsed() / 1e9;
    for (auto& t : threads)
        t.join();
    if (failures)
        std::fprintf(stderr, "%d failed requests\n", failures.load());
    return clients * perClient / seconds;
}

// Binds a free port of 127.0.0.1 with a long accept queue, as the host's servers
// have: the library's 5 drops a burst of callers, each then retried a second later.
inline int bindWithLongQueue(httplib::Server& server)
{
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listening = socket;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ::listen(listening, 4096);
    return port;
}

// How long `work` takes, in seconds.
template <typename Work> double secondsOf(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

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

// Runs `start` (which loads something into the page) and waits until the page has loaded.
template <typename Start> void waitForLoad(QWebEnginePage& page, Start start)
{
    QEventLoop loaded;
    auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
    start();
    loaded.exec();
    QObject::disconnect(connection);
}

// Loads HTML into the page and waits until it has loaded.
inline void loadHtml(QWebEnginePage& page, const QString& html, const QUrl& baseUrl = QUrl("http://bench.invalid/"))
{
    waitForLoad(page, [&] { page.setHtml(html, baseUrl); });
}

// Loads a local file into the page and waits until it has loaded.
inline void loadFile(QWebEnginePage& page, const QString& path)
{
    waitForLoad(page, [&] { page.load(QUrl::fromLocalFile(path)); });
}

// Runs `start` and times it until `consoleMessages` (a signal of the page that
// carries each console line) brings `doneText`; -1 when it does not within the limit.
template <typename Page, typename Signal, typename Start>
double secondsFromStartUntilConsole(Page& page, Signal consoleMessages, Start start, const QString& doneText,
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
    start();
    guard.start(limitMs);
    loop.exec();
    QObject::disconnect(connection);
    return done ? timer.nsecsElapsed() / 1e9 : -1;
}

// The same for a script the page runs.
template <typename Page, typename Signal>
double secondsUntilConsole(Page& page, Signal consoleMessages, const QString& script, const QString& doneText,
                           int limitMs)
{
    return secondsFromStartUntilConsole(
        page, consoleMessages, [&] { page.runJavaScript(script); }, doneText, limitMs);
}

}  // namespace bench
