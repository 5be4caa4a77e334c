// How long the main thread, and a real page's 50 ms timer, go without running
// while the host's network work meets slow or silent peers:
//  - "启动服务器" restarting the relay while a client sends a header line a second;
//  - the local command server stopping (as at the host's exit) under such a client;
//  - a request without body while 40 callers wait for a service that hangs;
//  - "下载" from a server that never answers, sent by the page in a dialog;
//  - "下载" from a slow server (3 s), in a dialog and through the local command server.
// Each case is bounded by its peers (the trickle lasts 40 s, the hung service and
// the silent server let go after 90 s), so the figures of a host that waits for
// them show as those times.

#include "BenchSupport.h"
#include "bridge/LocalCommandServer.h"
#include "bridge/ScriptBridge.h"
#include "bridge/ScriptTarget.h"
#include "commands/CommandObject.h"
#include "common/Codec.h"
#include "common/TrustedOrigins.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "support/TricklingClient.h"
#include "transfers/TransferCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

constexpr auto kPeerHold = std::chrono::seconds(90);

// A real page whose own 50 ms timer keeps its longest gap; its dialogs carry
// terminal commands to `onCommand`, as the host's page does, and host scripts
// run in it.
class TimedPage : public QWebEnginePage, public ScriptTarget {
public:
    std::function<void(const Json&)> onCommand;
    std::function<void(const QString&)> onConsole;

    void execute(const QString& script) override { runJavaScript(script); }
    void processPendingEvents() override { QCoreApplication::processEvents(); }

    double evaluate(const QString& script)
    {
        QEventLoop loop;
        double value = -1;
        runJavaScript(script, [&](const QVariant& result) {
            value = result.toDouble();
            loop.quit();
        });
        loop.exec();
        return value;
    }

protected:
    bool javaScriptConfirm(const QUrl&, const QString&) override { return true; }
    void javaScriptAlert(const QUrl&, const QString& text) override
    {
        if (text.startsWith("cmd_body=") && onCommand)
            onCommand(Json::parse(text.mid(9).toStdString()));
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& text, int, const QString&) override
    {
        if (onConsole)
            onConsole(text);
    }
};

const char* kPageHtml = R"(<!DOCTYPE html><html><body><script>
window.longestGap = 0;
let last = performance.now();
setInterval(() => { const now = performance.now(); longestGap = Math.max(longestGap, now - last); last = now; }, 50);
window.resetGap = () => { longestGap = 0; last = performance.now(); };
</script></body></html>)";

void print(const char* what, double seconds) { std::printf("  %-58s %8.3f s\n", what, seconds); }

// Waits, with the main thread's events running, until `done` or `limit`.
bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    return test_support::waitUntil(done, limit);
}

void relayRestartUnderSlowClient(TransferCommands& transfers, bench::MainThreadStalls& stalls)
{
    transfers.startRelayServer(CommandObject(Json{{"cmd", "启动服务器"}, {"端口", "0"}}));
    test_support::TricklingClient slow(transfers.relayServer().port(), 1000ms, 40);
    runUntil([&] { return slow.linesSent() >= 2; }, 10s);
    stalls.reset();
    const double restart = bench::secondsOf([&] {
        transfers.startRelayServer(CommandObject(Json{{"cmd", "启动服务器"}, {"端口", "0"}}));
    });
    print("relay restart (启动服务器) with a header line a second", restart);
    print("  longest main-thread stall", stalls.longestSeconds());
    slow.join();
}

void localServerStopUnderSlowClient(bench::MainThreadStalls& stalls)
{
    LocalCommandServer local([](const std::string&) {});
    local.start("127.0.0.1", 0);
    test_support::TricklingClient slow(local.port(), 1000ms, 40);
    runUntil([&] { return slow.linesSent() >= 2; }, 10s);
    stalls.reset();
    print("local command server stop (the host's exit), same client", bench::secondsOf([&] { local.stop(); }));
    print("  longest main-thread stall", stalls.longestSeconds());
    slow.join();
}

void requestWithoutBodyBesideAHungService(TransferCommands& transfers, bench::MainThreadStalls& stalls)
{
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<int> reached{0};
    test_support::LocalHttpServer hung{[&](httplib::Server& s) {
        s.new_task_queue = [] { return new httplib::ThreadPool(64); };
        s.Post("/api", [&](const httplib::Request&, httplib::Response& res) {
            ++reached;
            released.wait_for(kPeerHold);
            res.set_content("late", "text/plain");
        });
    }};
    transfers.startRelayServer(
        CommandObject(Json{{"cmd", "启动服务器"}, {"端口", "0"}, {"回传URL", hung.base() + "api"}}));
    const int port = transfers.relayServer().port();
    std::vector<std::thread> callers;
    for (int i = 0; i < 40; ++i)
        callers.emplace_back([port] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(120, 0);
            client.Post("/", "body=x", "application/x-www-form-urlencoded");
        });
    runUntil([&] { return reached >= 32; }, 10s);
    stalls.reset();
    std::atomic<bool> answered{false};
    QElapsedTimer timer;
    timer.start();
    std::thread withoutBody([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(120, 0);
        client.Get("/?x=1");
        answered = true;
    });
    runUntil([&] { return bool(answered); }, std::chrono::seconds(120));
    print("request without body beside 40 callers of a hung service", timer.nsecsElapsed() / 1e9);
    print("  longest main-thread stall", stalls.longestSeconds());
    letGo.set_value();
    withoutBody.join();
    for (auto& caller : callers)
        caller.join();
    transfers.relayServer().stop();
}

// Sends "下载" from the page (in a dialog, or by fetch to the local command
// server) and waits for its end; prints how long it took and both stalls.
void timedDownload(const char* what, TimedPage& page, bench::MainThreadStalls& stalls, const std::string& url,
                   int localPort)
{
    page.evaluate("resetGap(), 0");
    const std::string body = Json{{"cmd", "下载"},
                                  {"下载地址", url},
                                  {"保存路径", "/tmp/bench-network-stall.dat"},
                                  {"事件_下载进度", "(() => {})"},
                                  {"事件_下载结束", "console.log('bench-download-end')"}}
                                 .dump();
    const QString send =
        localPort > 0 ? QString("fetch('http://127.0.0.1:%1/', {method: 'POST', headers: {'Content-Type': "
                                "'application/x-www-form-urlencoded'}, body: 'cmd=' + encodeURIComponent(%2)})")
                            .arg(localPort)
                            .arg(bench::scriptLiteral(QString::fromStdString("cmd_body=" + body)))
                      : QString("alert(%1)").arg(bench::scriptLiteral(QString::fromStdString("cmd_body=" + body)));
    bool ended = false;
    page.onConsole = [&](const QString& text) { ended = ended || text == "bench-download-end"; };
    stalls.reset();
    QElapsedTimer timer;
    timer.start();
    page.runJavaScript(send);
    runUntil([&] { return ended; }, std::chrono::seconds(180));
    const double took = timer.nsecsElapsed() / 1e9;
    runUntil([] { return false; }, 1s);  // the page runs what waited for its dialog
    print(what, took);
    print("  longest main-thread stall", stalls.longestSeconds());
    print("  longest gap of the page's 50 ms timer", page.evaluate("longestGap") / 1000.0);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    bench::MainThreadStalls stalls;
    std::printf("Network work against slow and silent peers (peers let go after at most %lld s)\n",
                static_cast<long long>(kPeerHold.count()));

    RecordingScriptTarget recorded;
    ScriptBridge recordingBridge{recorded};
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    TransferCommands relaying(recordingBridge, dialogs, window, nullptr, "");
    relayRestartUnderSlowClient(relaying, stalls);
    localServerStopUnderSlowClient(stalls);
    requestWithoutBodyBesideAHungService(relaying, stalls);

    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    test_support::LocalHttpServer files{[&](httplib::Server& s) {
        s.Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
            released.wait_for(kPeerHold);
            res.set_content("late", "text/plain");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 10 * 1024) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(300ms);
                sink.write(std::string(1024, 'x').data(), 1024);
                return true;
            });
        });
    }};
    TimedPage page;
    QWebEngineView view;  // shown: a hidden page's timers are held to one a second
    view.setPage(&page);
    view.resize(400, 300);
    view.show();
    bench::loadHtml(page, kPageHtml, QUrl("http://bench.invalid/"));
    ScriptBridge pageBridge{page};
    TransferCommands downloading(pageBridge, dialogs, window, nullptr, "");
    page.onCommand = [&](const Json& command) { downloading.download(CommandObject(command)); };
    LocalCommandServer local([&](const std::string& ansiText) {
        const std::string text = codec::ansiToUtf8(ansiText);
        if (text.rfind("cmd_body=", 0) == 0)
            downloading.download(CommandObject(Json::parse(text.substr(9))));
    });
    local.start("127.0.0.1", 0, LocalRequestGuard(TrustedOrigins({"http://bench.invalid/"}), ""));

    timedDownload("下载 from a server that never answers, sent in a dialog", page, stalls, files.base() + "silent", 0);
    letGo.set_value();
    timedDownload("下载 from a slow server (10 pieces, 300 ms apart), in a dialog", page, stalls, files.base() + "slow",
                  0);
    timedDownload("the same through the local command server (fetch)", page, stalls, files.base() + "slow",
                  local.port());
    return 0;
}
