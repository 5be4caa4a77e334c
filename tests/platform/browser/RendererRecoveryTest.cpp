// A renderer process killed under a real page: the page comes back, the log
// says what happened, and a renderer that keeps dying is reloaded after a pause.

#include "platform/browser/RendererRecovery.h"
#include "support/BrowserHarness.h"
#include "support/CapturedLog.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/types.h>

using namespace test_support;

namespace {

// Fixture that owns a temporary folder, a captured log, an off-the-record profile and the page.
// Members are destroyed in reverse order, so the page, made with the profile, is destroyed before
// the profile.
class ARenderer : public ::testing::Test {
protected:
    QTemporaryDir folder;
    CapturedLog capturedLog;
    QWebEngineProfile profile;  // off the record
    std::unique_ptr<QWebEnginePage> page;
    // Counts only successful recoveries, from the recovered signal. killAndWaitForReload compares
    // it with a snapshot taken before each kill.
    int recoveries = 0;

    void SetUp() override
    {
        page = std::make_unique<QWebEnginePage>(&profile);
        // The page's script sets window.loads to 1 on every load, which lets a reload be told
        // apart from a document that merely survived.
        writeFile(folder.filePath(QStringLiteral("till.html")),
                  "<html><body><p id=till>till page</p><script>window.loads = 1;</script></body></html>");
    }

    void watch(RendererRecovery::Pacing pacing)
    {
        // watch must run before killAndWaitForReload, since it connects the counter and loads the
        // page that the kill then targets.
        auto* recovery = new RendererRecovery(page.get(), pacing);
        QObject::connect(recovery, &RendererRecovery::recovered, [this](bool ok) { recoveries += ok ? 1 : 0; });
        ASSERT_TRUE(loadAndWait(*page, QUrl::fromLocalFile(folder.filePath(QStringLiteral("till.html")))));
    }

    // Kills the renderer and waits until the page has loaded again.
    bool killAndWaitForReload()
    {
        const int before = recoveries;
        // Setting loads to 2 marks the current document. Only a fresh load sets it back to 1, so
        // reading 1 afterwards shows the page really loaded again.
        evaluate(*page, QStringLiteral("window.loads = 2"));
        const qint64 pid = page->renderProcessPid();
        // A pid of 0 or less means there is no renderer to kill, so the test fails at once instead
        // of waiting out the 60-second bound.
        if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
            return false;
        // Success needs all three: a new recovered(true), the fresh document's loads value of 1,
        // and a renderer pid that differs from the killed one.
        return waitUntil([&] { return recoveries > before; }, std::chrono::seconds(60)) &&
               evaluate(*page, QStringLiteral("window.loads")).toInt() == 1 && page->renderProcessPid() != pid;
    }

    QString log() const { return capturedLog.text(); }
};

TEST_F(ARenderer, KilledReloadsThePageAndTellsTheLog)
{
    watch(RendererRecovery::Pacing{});
    ASSERT_TRUE(killAndWaitForReload());
    const QString text = log();
    EXPECT_TRUE(
        text.contains(QStringLiteral("warning till.browser: the page's renderer process was killed (exit code ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("till.html in 0 ms")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("info till.browser: page loaded again after its renderer ended: file:///")));
    EXPECT_EQ(evaluate(*page, QStringLiteral("document.getElementById('till').textContent")).toString(),
              QStringLiteral("till page"));
}

TEST_F(ARenderer, KilledAgainSoonIsReloadedAfterAPause)
{
    RendererRecovery::Pacing pacing;
    // With one quick reload and a 700 ms first pause, the first kill reloads at once and the
    // second waits 700 ms. The two log lines check both of these.
    pacing.quickReloads = 1;
    pacing.firstPauseMs = 700;
    watch(pacing);
    ASSERT_TRUE(killAndWaitForReload());
    ASSERT_TRUE(killAndWaitForReload());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("till.html in 0 ms"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("till.html in 700 ms")));
    EXPECT_EQ(text.count(QStringLiteral("page loaded again")), 2);
}

TEST(RendererRecoveryPacing, DoublesThePauseAfterTheQuickReloadsUpToTheLongest)
{
    RendererRecovery::Pacing pacing;  // 3 quick, then 2 s doubling, up to 60 s
    // Traced with the defaults: 2 recent ends are still within the 3 quick reloads, so 0. At 3 the
    // pause is 2000, and each further end doubles it, so 7 gives 2000·2⁴ = 32000. At 8 it would be
    // 64000, which is held at 60000.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 0}, {3, 2000}, {4, 4000}, {7, 32000}, {8, 60000}, {500, 60000}};
    for (const auto& [recent, pause] : cases)
        EXPECT_EQ(RendererRecovery::pauseFor(recent, pacing), pause) << recent;
}

}  // namespace
