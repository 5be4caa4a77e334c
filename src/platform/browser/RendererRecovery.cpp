/*
 * Reloads the page after each renderer termination, pausing longer the more terminations fell
 * inside the recent window. onTerminated drops crash times older than the window, picks the pause,
 * records this crash and arms a single-shot timer. reload sets reloading_, and the next
 * loadFinished clears it and emits recovered. A termination that comes before the timer fires
 * restarts the timer with the new pause.
 */
#include "platform/browser/RendererRecovery.h"

#include "common/LogCategories.h"
#include "common/LogRedaction.h"

#include <algorithm>

namespace {

const char* statusName(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus: return "ended normally";
    case QWebEnginePage::AbnormalTerminationStatus: return "ended abnormally";
    case QWebEnginePage::CrashedTerminationStatus: return "crashed";
    case QWebEnginePage::KilledTerminationStatus: return "was killed";
    }
    // Reached only for a value that none of the cases names.
    return "ended";
}

}  // namespace

RendererRecovery::RendererRecovery(QWebEnginePage* page, Pacing pacing) : QObject(page), page_(page), pacing_(pacing)
{
    clock_.start();
    reloadTimer_.setSingleShot(true);
    connect(&reloadTimer_, &QTimer::timeout, this, &RendererRecovery::reload);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, &RendererRecovery::onTerminated);
    connect(page_, &QWebEnginePage::loadFinished, this, &RendererRecovery::onLoadFinished);
}

int RendererRecovery::pauseFor(int recentCrashes, const Pacing& pacing)
{
    // With the default pacing (3 quick reloads, 2000 ms first pause, 60000 ms longest): 0 to 2
    // earlier crashes give 0 ms, 3 give 2000, 4 give 4000, 5 give 8000, and 8 would give 64000,
    // which is capped to 60000.
    const int beyond = recentCrashes - pacing.quickReloads;
    if (beyond < 0)
        return 0;
    // The shift is done in 64 bits and limited to 20 places, so a long run of crashes cannot
    // overflow before the cap applies.
    const qint64 pause = qint64(pacing.firstPauseMs) << std::min(beyond, 20);
    return int(std::min<qint64>(pause, pacing.longestPauseMs));
}

void RendererRecovery::onTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    const qint64 now = clock_.elapsed();
    // Old times are dropped before counting, so only crashes within windowMs of this one count.
    // This crash is pushed only after its pause is chosen, so it does not count itself.
    while (!crashTimes_.empty() && now - crashTimes_.front() > pacing_.windowMs)
        crashTimes_.pop_front();
    const int pause = pauseFor(int(crashTimes_.size()), pacing_);
    crashTimes_.push_back(now);
    qCWarning(lcBrowser).noquote() << QStringLiteral(
                                          "the page's renderer process %1 (exit code %2); reloading %3 in %4 ms")
                                          .arg(QString::fromLatin1(statusName(status)))
                                          .arg(exitCode)
                                          .arg(log_redaction::address(page_->url().toString()))
                                          .arg(pause);
    reloadTimer_.start(pause);
}

void RendererRecovery::reload()
{
    // The flag lets onLoadFinished report only the first load that finishes after this reload;
    // loads the page starts itself are ignored.
    reloading_ = true;
    page_->triggerAction(QWebEnginePage::Reload);
}

void RendererRecovery::onLoadFinished(bool ok)
{
    if (!reloading_)
        return;
    reloading_ = false;
    // A failed load is the page's to log, as any other.
    if (ok)
        qCInfo(lcBrowser).noquote() << "page loaded again after its renderer ended:"
                                    << log_redaction::address(page_->url().toString());
    Q_EMIT recovered(ok);
}
