// The host's resident memory after a console flood against its idle figure: a
// page writes 200,000 commands, 1,000 every 10 ms, each answered through a
// callback; once the last answer is in, memory is sampled for 15 s and the
// lowest figure is taken. Prints idle, after the flood, and their ratio.

#include "BenchSupport.h"
#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/ConsoleFloodPage.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"
#include "templates/TemplateMarketWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWarmUp = 2000;
constexpr int kFlood = 200000;
constexpr int kSettleMs = 15000;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The lowest resident figure over the span, events running.
long settledKb(int spanMs)
{
    long lowest = residentKb();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < spanMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        lowest = std::min(lowest, residentKb());
    }
    return lowest;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    qputenv("TILL_SOURCE_DIR", TILL_SOURCE_DIR);  // where the test pages are
    TemplateMarketWindow::registerScheme();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir programDir, tempDir;
    test_support::writeStartPage(programDir, "page.html");
    test_support::writeFile(tempDir.filePath("answer.txt"), "12.80");
    auto form = std::make_unique<MainWindow>(
        test_support::testWindowEnvironment(programDir, tempDir, std::make_shared<RecordingDialogs>()));
    form->show();
    if (!test_support::waitForPage(form->page(), "typeof record === 'function'")) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    test_support::evaluate(form->page(), test_support::consoleFloodScript());
    const QString answerFile = tempDir.filePath("answer.txt");

    // The engine's own first-use costs are not the flood's.
    test_support::evaluate(form->page(), test_support::consoleFloodCall(answerFile, kWarmUp));
    if (!test_support::waitForPage(form->page(), QStringLiteral("answered === %1").arg(kWarmUp), 60000)) {
        std::fprintf(stderr, "the warm-up was not answered\n");
        return 1;
    }
    const long idleKb = residentKb();

    test_support::evaluate(form->page(), test_support::consoleFloodCall(answerFile, kFlood));
    if (!test_support::waitForPage(form->page(), QStringLiteral("answered === %1").arg(kFlood), 300000)) {
        std::fprintf(stderr, "the flood was not answered: %d answers\n",
                     test_support::evaluate(form->page(), "answered").toInt());
        return 1;
    }
    const long afterKb = settledKb(kSettleMs);
    std::printf("console flood of %d commands: resident idle %.1f MB, after the flood %.1f MB, ratio %.2f\n", kFlood,
                idleKb / 1024.0, afterKb / 1024.0, double(afterKb) / double(idleKb));
    return 0;
}
