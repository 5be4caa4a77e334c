// Chunked JSON commands sent by a real page: "cmd_begin", one alert per 1 KB
// piece ("cmd_list=" + piece), "cmd_end", through the JSON command channel to a
// dispatch that only looks at the object. Commands of 1 MB and 10 MB; the time
// per MB must stay flat (assembly is linear). Against the bare engine in the same
// run: the same alerts answered by an empty dialog handler. Also the envelope
// alone, without a browser, for 1, 10 and 50 MB.

#include "BenchSupport.h"
#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "common/Codec.h"
#include "common/TrustedOrigins.h"
#include "doubles/RecordingDialogs.h"
#include "platform/browser/BrowserPage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The page script steps its substring by a literal 1024, so this constant and the script must
// change together.
constexpr int kPieceLength = 1024;
constexpr int kRounds = 3;

// For m megabytes the command text is 32 + 16*(65536m − 3) + 2 = m*1048576 − 14 bytes. For 1 MB
// that is 1,048,562 bytes, sent as 1,024 alerts with a final piece of 1,010 bytes.
const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
function makeCommand(megabytes) {
  const data = "0123456789abcdef".repeat(megabytes * 65536 - 3);
  return 'cmd_body={"cmd":"bench","data":"' + data + '"}';
}
function send(megabytes) {
  const text = makeCommand(megabytes);
  alert("cmd_begin");
  for (let i = 0; i < text.length; i += 1024) alert("cmd_list=" + text.substring(i, i + 1024));
  alert("cmd_end");
  console.log("bench:done");
}
</script></body></html>)";

// main treats a negative result as the command not arriving.
double sendThroughPage(BrowserPage& page, int megabytes)
{
    return bench::secondsUntilConsole(page, &BrowserPage::consoleMessage, "send(" + QString::number(megabytes) + ")",
                                      QStringLiteral("bench:done"), 600000);
}

// The envelope alone: the texts the page would send, straight into the channel.
double envelopeOnly(int megabytes, size_t& dispatchedBytes)
{
    // A fresh buffer and channel for each call, so no pieces are left over from an earlier size.
    // The text is built before secondsOf, so only the envelopes and the dispatch are timed.
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    JsonCommandChannel channel(buffer, dialogs, [&](const nlohmann::ordered_json& object) {
        // Records the data length: m*1048576 − 48, which is 1,048,528 bytes for 1 MB.
        dispatchedBytes = object.at("data").get_ref<const std::string&>().size();
    });
    // Same total length as the page's command, m*1048576 − 14, so both measurements assemble equal
    // sizes.
    const std::string text = R"(cmd_body={"cmd":"bench","data":")" +
                             std::string(size_t(megabytes) * 1048576 - 48, 'x') + "\"}";
    return bench::secondsOf([&] {
        channel.processEnvelopeText("cmd_begin");
        for (size_t i = 0; i < text.size(); i += kPieceLength)
            channel.processEnvelopeText("cmd_list=" + text.substr(i, kPieceLength));
        channel.processEnvelopeText("cmd_end");
    });
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pagePath = dir.filePath("bench.html");
    {
        QFile file(pagePath);
        file.open(QIODevice::WriteOnly);
        file.write(kPage);
    }

    QWebEngineProfile profile;
    BrowserPage page(&profile);
    page.acceptCommandsFrom(TrustedOrigins({"file:///"}));
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    size_t dispatched = 0;
    JsonCommandChannel channel(buffer, dialogs, [&](const nlohmann::ordered_json& object) {
        dispatched = object.at("data").get_ref<const std::string&>().size();
    });
    // When bare is set, alerts are answered and dropped, which gives the engine's own alert cost.
    // Otherwise each alert's text is converted and fed to the channel.
    bool bare = false;
    page.setDialogHandler([&](const QString& text) {
        if (!bare)
            channel.processEnvelopeText(codec::utf16ToAnsi(text));
    });

    bench::loadFile(page, pagePath);

    std::printf("chunked JSON command through real alerts, %d-byte pieces, median of %d rounds\n", kPieceLength,
                kRounds);
    for (int megabytes : {1, 10}) {
        std::vector<double> host, baseline;
        for (int round = 0; round < kRounds; ++round) {
            // The bare and host sends alternate within each round, so a changing machine load
            // moves both alike.
            bare = true;
            const double b = sendThroughPage(page, megabytes);
            bare = false;
            // Cleared before the host run, so a zero afterwards shows the command never reached
            // dispatch.
            dispatched = 0;
            const double h = sendThroughPage(page, megabytes);
            if (b < 0 || h < 0 || dispatched == 0) {
                std::fprintf(stderr, "chunk bench: the command did not arrive\n");
                return 1;
            }
            baseline.push_back(b);
            host.push_back(h);
        }
        // Milliseconds per MB. Similar figures for 1 MB and 10 MB show that assembly time grows
        // linearly with size.
        const double hostPerMb = bench::median(host) / megabytes * 1e3;
        const double barePerMb = bench::median(baseline) / megabytes * 1e3;
        std::printf("  %2d MB: host %8.1f ms per MB, bare engine alerts %8.1f ms per MB, ratio %.2f\n", megabytes,
                    hostPerMb, barePerMb, hostPerMb / barePerMb);
        bench::reportRatio(megabytes == 1 ? "json_chunks_1mb" : "json_chunks_10mb", hostPerMb / barePerMb);
    }

    std::printf("envelope alone (no browser), %d-byte pieces\n", kPieceLength);
    for (int megabytes : {1, 10, 50}) {
        size_t bytes = 0;
        // bytes is set by the dispatch callback. It stays 0 if no command was dispatched.
        const double seconds = envelopeOnly(megabytes, bytes);
        std::printf("  %2d MB: %8.2f ms per MB (%zu data bytes dispatched)\n", megabytes, seconds / megabytes * 1e3,
                    bytes);
    }
    return 0;
}
