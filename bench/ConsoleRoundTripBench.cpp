// The console command round trip: the page writes N commands one after the
// other with console.log, each answered through the console channel, a real
// command ("读取文件" of a small file), DeliverValue and the page's callback,
// which writes the next one. Against the bare engine in the same run: a
// console message answered with one runJavaScript that asks for the next.
// Prints both times per command and their ratio. The two take turns in short
// blocks and the figure is the median of the blocks' ratios, so a machine
// whose load swings within the run weighs on both sides of each ratio alike.

#include "BenchSupport.h"
#include "bridge/ConsoleChannel.h"
#include "host/CommandFamilies.h"
#include "bridge/ScriptBridge.h"
#include "commands/files/FileCommands.h"
#include "common/Codec.h"
#include "common/TrustedOrigins.h"
#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScriptTarget.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kCommands = 100;  // per block
constexpr int kRounds = 25;

const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var left = 0, message = "";
function next() { if (left <= 0) { console.log("bench:done"); return; } left--; console.log(message); }
function ack() { next(); }
</script></body></html>)";

// Runs `kCommands` round trips of `message`; returns seconds, or -1 on a stall.
double runRound(BrowserPage& page, const QString& message)
{
    return bench::secondsUntilConsole(page, &BrowserPage::consoleMessage,
                                      "message=" + bench::scriptLiteral(message) +
                                          ";left=" + QString::number(kCommands) + ";next();",
                                      QStringLiteral("bench:done"), 120000);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pagePath = dir.filePath("bench.html");
    const QString answerPath = dir.filePath("answer.txt");
    {
        QFile file(pagePath);
        file.open(QIODevice::WriteOnly);
        file.write(kPage);
        QFile answer(answerPath);
        answer.open(QIODevice::WriteOnly);
        answer.write(QByteArray::fromStdString(codec::utf8ToAnsi("合计 ￥12.80\r\n")));
    }

    QWebEngineProfile profile;
    BrowserPage page(&profile);
    page.acceptCommandsFrom(TrustedOrigins({"file:///"}));
    BrowserScriptTarget target(page, TrustedOrigins({"file:///"}));
    ScriptBridge bridge(target);
    FileCommands files(bridge);
    ConsoleChannel channel(bridge, "20230605", "/opt/till/tillhost", {});
    CommandFamilies::declareConsoleCommands(channel);
    channel.setHandler("读取文件", [&](const ConsoleMessage& m) { files.readFile(m); });

    bench::loadFile(page, pagePath);

    // Baseline: the engine alone, one console message and one script per command.
    bool bare = false;
    QObject::connect(&page, &BrowserPage::consoleMessage, [&](const QString& text) {
        if (bare && text == QLatin1String("ping"))
            page.runJavaScript(QStringLiteral("ack()"));
        else if (!bare)
            channel.handleConsoleMessage(text);
    });
    const QString command = "cmd=读取文件\r\nfile=" + answerPath + "\r\nvariable=v\r\nreturn=ack([val])\r\n";

    std::vector<double> host, baseline, ratios;
    for (int round = 0; round < kRounds + 1; ++round) {  // the first round warms up
        bare = true;
        const double b = runRound(page, QStringLiteral("ping"));
        bare = false;
        const double h = runRound(page, command);
        if (b < 0 || h < 0) {
            std::fprintf(stderr, "console round trip: the page stopped answering\n");
            return 1;
        }
        if (round > 0) {
            baseline.push_back(b);
            host.push_back(h);
            ratios.push_back(h / b);
        }
    }
    const double b = bench::median(baseline) / kCommands * 1e6;
    const double h = bench::median(host) / kCommands * 1e6;
    std::printf("console round trip, blocks of %d sequential commands, median of %d blocks\n", kCommands, kRounds);
    std::printf("  bare engine (console message + one runJavaScript): %8.1f us per command\n", b);
    std::printf("  host (console channel + DeliverValue + callback):  %8.1f us per command\n", h);
    const double ratio = bench::median(ratios);
    std::printf("  ratio host / bare (median of the blocks' ratios): %.2f\n", ratio);
    bench::reportRatio("console_roundtrip", ratio);
    return 0;
}
