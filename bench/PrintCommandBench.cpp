// One print command end to end: the page sends "打印" with "保存" of the 58 mm
// receipt (50 goods rows) to a PDF through a script dialog; the host's JSON
// channel, terminal dispatch and print command run it, and the page's end
// callback reports the print stage. Against the engine alone on the same
// template and data in the same run (data set, template, pages, PDF), so the
// host's share shows as a ratio. Prints both medians and the median of the
// rounds' ratios (each round runs both, so a swing of the machine's load
// weighs on both sides of its ratio alike).

#include "BenchSupport.h"
#include "ReceiptReport.h"
#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/ScriptBridge.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "common/Codec.h"
#include "common/TrustedOrigins.h"
#include "doubles/InertTerminalWindow.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "printing/PrintCommands.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 50;
constexpr int kRounds = 15;

const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var command = null;
function ended(stage) { console.log("bench:done:" + stage); }
function send() { alert("cmd_body=" + JSON.stringify(command)); }
</script></body></html>)";

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString programFolder = dir.path() + "/";
    const QString pagePath = dir.filePath("bench.html");
    const QString hostPdf = dir.filePath("host.pdf");
    const QString enginePdf = dir.filePath("engine.pdf");
    QDir().mkpath(dir.filePath("Report/bench"));
    QFile::copy(bench::receiptTemplatePath(), dir.filePath("Report/bench/receipt58.rmf"));
    {
        QFile page(pagePath);
        page.open(QIODevice::WriteOnly);
        page.write(kPage);
    }
    const QByteArray body = bench::bodyJson(bench::goods(kRows));

    QWebEngineProfile profile;
    BrowserPage page(&profile);
    page.acceptCommandsFrom(TrustedOrigins({"file:///"}));
    BrowserScriptTarget target(page, TrustedOrigins({"file:///"}));
    ScriptBridge bridge(target);
    TerminalState state;
    SettingsFile mainSettings(dir.filePath("pos.ini").toStdString());
    SettingsFile tempSettings(dir.filePath("qv.ini").toStdString());
    InertTerminalWindow terminalWindow;
    TerminalCommands terminal(bridge, state, mainSettings, tempSettings, terminalWindow, programFolder.toStdString());
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    PrintCommands print(dialogs, window, programFolder.toStdString());
    print.fillHandOffs(terminal.handOffs());
    CommandBuffer buffer;
    JsonCommandChannel channel(buffer, dialogs,
                               [&](const nlohmann::ordered_json& object) { terminal.executeTerminalCommand(object); });
    page.setDialogHandler([&](const QString& text) { channel.processEnvelopeText(codec::utf16ToAnsi(text)); });

    bench::loadFile(page, pagePath);
    const nlohmann::ordered_json command = {{"cmd", "打印"},
                                            {"操作", "保存"},
                                            {"mb_file", "receipt58"},
                                            {"FileID", "bench"},
                                            {"UserKEY", "K"},
                                            {"body", body.toStdString()},
                                            {"savefile", hostPdf.toStdString()},
                                            {"事件_打印结束", "ended('[val]')"}};
    page.runJavaScript("command = " + QString::fromStdString(command.dump()) + ";");

    std::vector<double> host, engine, ratios;
    for (int round = 0; round < kRounds + 1; ++round) {  // the first round warms up
        const double e = bench::engineSeconds(body, programFolder, enginePdf);
        const double h = bench::secondsUntilConsole(page, &BrowserPage::consoleMessage, QStringLiteral("send()"),
                                                    QStringLiteral("bench:done:005"), 60000);
        if (h < 0 || !dialogs.messages.empty()) {
            std::fprintf(stderr, "print command: no end callback with 005 (%d boxes)\n", int(dialogs.messages.size()));
            return 1;
        }
        if (round > 0) {
            engine.push_back(e);
            host.push_back(h);
            ratios.push_back(h / e);
        }
    }
    const double e = bench::median(engine) * 1000, h = bench::median(host) * 1000;
    std::printf("print command \"保存\" of the 58 mm receipt, %d goods rows, to PDF (median of %d rounds)\n", kRows,
                kRounds);
    std::printf("  engine alone (data, template, pages, PDF):          %7.1f ms  (%lld bytes)\n", e,
                static_cast<long long>(QFile(enginePdf).size()));
    std::printf("  page dialog -> print command -> end callback:       %7.1f ms  (%lld bytes)\n", h,
                static_cast<long long>(QFile(hostPdf).size()));
    const double ratio = bench::median(ratios);
    std::printf("  ratio command / engine (median of the rounds' ratios): %.2f\n", ratio);
    bench::reportRatio("print_command", ratio);
    return 0;
}
