#pragma once
// Brings the page back when its renderer process crashes or is killed: the
// view would otherwise stay blank until someone restarts the host. A renderer
// that keeps dying (a page that crashes it at once, no memory left) is
// reloaded after a growing pause rather than in a tight loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWebEnginePage>
#include <deque>

class RendererRecovery : public QObject {
    Q_OBJECT
public:
    struct Pacing {
        int quickReloads = 3;  // crashes within `windowMs` reloaded at once
        int windowMs = 60000;
        int firstPauseMs = 2000;  // then this pause, doubling with each further crash
        int longestPauseMs = 60000;
    };

    explicit RendererRecovery(QWebEnginePage* page, Pacing pacing);
    explicit RendererRecovery(QWebEnginePage* page) : RendererRecovery(page, Pacing{}) {}

    // The pause before the reload of a crash that comes after `recentCrashes`
    // others within the window.
    static int pauseFor(int recentCrashes, const Pacing& pacing);

Q_SIGNALS:
    // The page finished loading again after a crash (`ok` false: the load failed).
    void recovered(bool ok);

private:
    void onTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void onLoadFinished(bool ok);
    void reload();

    QWebEnginePage* page_;
    Pacing pacing_;
    QTimer reloadTimer_;
    QElapsedTimer clock_;
    std::deque<qint64> crashTimes_;
    bool reloading_ = false;
};
