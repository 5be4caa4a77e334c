// A burst of 10,000 messages published back to back by mosquitto_pub through
// a real mosquitto broker: the time until the page has received all of them
// through MQTT_Publish (client, reader thread, main-thread hand-off, script
// in the page), against mosquitto_sub receiving the same burst in the same
// run. Prints both medians and their ratio.

#include "BenchSupport.h"
#include "bridge/ConsoleChannel.h"
#include "host/CommandFamilies.h"
#include "bridge/ScriptBridge.h"
#include "common/TrustedOrigins.h"
#include "mqtt/MqttCommands.h"
#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "support/MosquittoBroker.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineProfile>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMessages = 10000;
constexpr int kRounds = 3;

const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var count = 0, expected = 0;
function MQTT_ConnAck(t) { console.log("bench:ack:" + t); }
function MQTT_SubAck(id, qos) { console.log("bench:subscribed"); }
function MQTT_Publish(topic, payload) { if (++count === expected) console.log("bench:done"); }
</script></body></html>)";

QByteArray burst()
{
    QByteArray lines;
    for (int i = 0; i < kMessages; ++i)
        lines += "price update " + QByteArray::number(i) + " 鲜牛奶 9.90\n";
    return lines;
}

// Starts mosquitto_pub on the burst; it runs on while the caller's event loop does.
void startBurst(QProcess& pub, int port)
{
    pub.start(QStringLiteral("mosquitto_pub"),
              {"-h", "127.0.0.1", "-p", QString::number(port), "-t", "bench/burst", "-l"});
    pub.waitForStarted();
    pub.write(burst());
    pub.closeWriteChannel();
}

// mosquitto_sub taking the burst: seconds from the first publish to its exit.
double subscriberSeconds(int port)
{
    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"),
              {"-h", "127.0.0.1", "-p", QString::number(port), "-t", "bench/burst", "-C", QString::number(kMessages)});
    sub.waitForStarted();
    QThread::msleep(300);  // mosquitto_sub has no "subscribed" signal
    QElapsedTimer timer;
    timer.start();
    QProcess pub;
    startBurst(pub, port);
    pub.waitForFinished(60000);
    if (!sub.waitForFinished(120000))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    MosquittoBroker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "mqtt bench: %s\n", qPrintable(broker.error()));
        return 1;
    }
    QTemporaryDir dir;
    test_support::writeFile(dir.filePath("page.html"), kPage);
    QWebEngineProfile profile;
    BrowserPage page(&profile);
    page.acceptCommandsFrom(TrustedOrigins({"file:///"}));
    BrowserScriptTarget target(page, TrustedOrigins({"file:///"}));
    ScriptBridge bridge(target);
    ConsoleChannel console(bridge, "20230605", "/opt/till/tillhost", {});
    MqttCommands mqtt(bridge);
    CommandFamilies::declareConsoleCommands(console);
    mqtt.registerConsoleCommands(console);
    mqtt.startUp();
    bool subscribed = false;
    QObject::connect(&page, &BrowserPage::consoleMessage, [&](const QString& text) {
        if (text == QLatin1String("bench:subscribed"))
            subscribed = true;
        else if (!text.startsWith(QLatin1String("bench:")))
            console.handleConsoleMessage(text);
    });
    bench::loadFile(page, dir.filePath("page.html"));
    console.handleConsoleMessage("cmd=连接MQTT\r\nHost=127.0.0.1\r\nPort=" + QString::number(broker.port()) +
                                 "\r\nClientID=bench\r\nCleanSession=1\r\n");
    console.handleConsoleMessage(QStringLiteral("cmd=订阅MQTT\r\nTopic=bench/burst\r\n"));
    if (!test_support::waitUntil([&] { return subscribed; })) {
        std::fprintf(stderr, "mqtt bench: no subscription\n");
        return 1;
    }

    std::vector<double> host, baseline;
    for (int round = 0; round < kRounds; ++round) {
        baseline.push_back(subscriberSeconds(broker.port()));
        page.runJavaScript(QStringLiteral("count = 0; expected = %1;").arg(kMessages));
        // The host's own event loop, as the till runs it, until the page says it has all.
        QProcess pub;
        const double seconds = bench::secondsFromStartUntilConsole(
            page, &BrowserPage::consoleMessage, [&] { startBurst(pub, broker.port()); }, QStringLiteral("bench:done"),
            300000);
        pub.waitForFinished(10000);
        if (seconds < 0 || baseline.back() < 0) {
            std::fprintf(stderr, "mqtt bench: messages went missing\n");
            return 1;
        }
        host.push_back(seconds);
    }
    mqtt.closing();
    const double h = bench::median(host), b = bench::median(baseline);
    std::printf("MQTT burst of %d messages from mosquitto_pub (median of %d rounds)\n", kMessages, kRounds);
    std::printf("  mosquitto_sub receives all:                %7.3f s\n", b);
    std::printf("  the page has all through MQTT_Publish:     %7.3f s  (%.0f messages/s)\n", h, kMessages / h);
    std::printf("  ratio page / mosquitto_sub: %.2f\n", h / b);
    bench::reportRatio("mqtt_burst", h / b);
    return 0;
}
