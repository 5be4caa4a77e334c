// The page's MQTT commands against a real mosquitto broker, with the page's
// callbacks run in a real page through the bridge.

#include "support/MosquittoBroker.h"
#include "bridge/ConsoleChannel.h"
#include "host/CommandFamilies.h"
#include "bridge/ScriptBridge.h"
#include "common/Codec.h"
#include "mqtt/MqttClient.h"
#include "mqtt/MqttCommands.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "support/BrowserHarness.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// The page logs each callback into arrays the tests poll. MQTT_Publish records the message before
// throwing on a payload ending in "!", so a refused message is still counted, and the window's
// error listener collects the uncaught error's text.
const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var acks = [], subs = [], messages = [], errors = [];
window.addEventListener("error", function (e) { errors.push(e.message); });
function MQTT_ConnAck(text) { acks.push(text); }
function MQTT_SubAck(id, qos) { subs.push(id + "," + qos); }
function MQTT_UnSubAck(id, qos) { subs.push("un" + id + "," + qos); }
function MQTT_Publish(topic, payload) {
  messages.push([topic, payload]);
  if (payload.endsWith("!")) throw new Error("refused " + payload);
}
function MQTT_Ping() {}
</script></body></html>)";

// Members are built in declaration order, so the page exists before the target, bridge, console
// and commands that use it; they are destroyed in reverse, so the broker goes first, after
// TearDown has closed the commands.
class MqttInPage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QWebEngineProfile profile;
    QWebEnginePage page{&profile};
    BrowserScriptTarget target{page, TrustedOrigins({"file:///"})};
    ScriptBridge bridge{target};
    ConsoleChannel console{bridge, "20230605", "/opt/till/tillhost", {}};
    MqttCommands mqtt{bridge};
    MosquittoBroker broker;

    void SetUp() override
    {
        writeFile(dir.filePath("page.html"), kPage);
        // The page is loaded before the commands start, so every callback has a page to run in.
        ASSERT_TRUE(loadAndWait(page, QUrl::fromLocalFile(dir.filePath("page.html"))));
        CommandFamilies::declareConsoleCommands(console);
        mqtt.registerConsoleCommands(console);
        mqtt.startUp();
    }
    void TearDown() override { mqtt.closing(); }

    // A console command as the page writes it: key=value lines ended by CR LF.
    void command(const QString& lines) { console.handleConsoleMessage(lines); }
    // extra goes after the fixed lines, so a test can add lines such as User and Pwd; the port is
    // the broker's own.
    void connect(const QString& extra = {})
    {
        command("cmd=连接MQTT\r\nHost=127.0.0.1\r\nPort=" + QString::number(broker.port()) +
                "\r\nClientID=till-1\r\nCleanSession=1\r\nkeepAliveInterval=60\r\n" + extra);
    }
    // The whole acks array is compared as JSON, so an extra or a missing ack both fail.
    bool acksAre(const QString& list) { return waitForPage(page, "JSON.stringify(acks) === '" + list + "'"); }
    // Connects to a started broker and subscribes to `topic` as the page's first subscription.
    void subscribeTo(const QString& topic)
    {
        connect();
        ASSERT_TRUE(acksAre(QString::fromUtf8(R"(["连接已接受"])")));
        command("cmd=订阅MQTT\r\nTopic=" + topic + "\r\n");
        // The page's first subscription is reported as packet id 1 with QoS 0.
        ASSERT_TRUE(waitForPage(page, "subs.join() === '1,0'"));
    }
};

}  // namespace

TEST_F(MqttInPage, SubscribesPublishesAndReceivesTheExactText)
{
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(subscribeTo(QStringLiteral("till/1")));

    // A quote, a backslash, a line break and Chinese arrive as published.
    const QByteArray payload = QString::fromUtf8("it's a \\ \"new\"\nline 新").toUtf8();
    ASSERT_TRUE(broker.publish(QStringLiteral("till/1"), payload));
    ASSERT_TRUE(waitForPage(page, "messages.length === 1"));
    EXPECT_EQ(evaluate(page, "messages[0][0]").toString(), QStringLiteral("till/1"));
    EXPECT_EQ(evaluate(page, "messages[0][1]").toString(), QString::fromUtf8(payload));

    // The page publishes to the topic named by ClientID, its text followed by a zero byte.
    QProcess sub;
    // A message published before mosquitto_sub has subscribed would not reach it, hence the
    // running check and the pause after it.
    broker.subscribeOnce(sub, QStringLiteral("till/2"));
    ASSERT_TRUE(waitUntil([&] { return sub.state() == QProcess::Running; }));
    QThread::msleep(300);  // mosquitto_sub has no signal for "subscribed"
    command(QString::fromUtf8("cmd=推送MQTT\r\nClientID=till/2\r\nBody=收款\r\n"));
    ASSERT_TRUE(sub.waitForFinished(10000));
    // The subscriber prints the payload in hex, so the expected text is the hex of the UTF-8 bytes
    // followed by 00.
    EXPECT_EQ(sub.readAllStandardOutput().trimmed(), QString::fromUtf8("收款").toUtf8().toHex() + "00");

    command("cmd=取消订阅MQTT\r\nTopic=till/1\r\n");
    // The unsubscribe is reported with id 2, after the subscribe's id 1.
    EXPECT_TRUE(waitForPage(page, "subs.join() === '1,0,un2,0'"));
}

// Messages that come faster than the page takes them reach it in their order,
// and a callback that throws is reported as uncaught without stopping the calls
// after it, however the messages are handed on together.
TEST_F(MqttInPage, ABurstArrivesInOrderAndACallbackThatThrowsStopsNoLaterCall)
{
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(subscribeTo(QStringLiteral("till/burst")));

    constexpr int kMessages = 3000;
    QStringList sent, refused;
    QByteArray lines;
    for (int i = 0; i < kMessages; ++i) {
        // i % 700 == 3 marks i = 3, 703, 1403, 2103 and 2803, so five payloads in the burst end in
        // "!" and throw.
        sent << QString::fromUtf8("价%1").arg(i) + (i % 700 == 3 ? "!" : "");
        if (sent.back().endsWith('!'))
            refused << "Uncaught Error: refused " + sent.back();
        lines += sent.back().toUtf8() + '\n';
    }
    QProcess pub;
    // With -l, mosquitto_pub sends each line of its input as its own message, all over one
    // connection, as fast as it can write.
    pub.start(QStringLiteral("mosquitto_pub"),
              {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t", "till/burst", "-l"});
    ASSERT_TRUE(pub.waitForStarted());
    pub.write(lines);
    // Closing its input lets mosquitto_pub exit after the last line.
    pub.closeWriteChannel();
    ASSERT_TRUE(pub.waitForFinished(60000));

    // ">=" lets a surplus through here; the exact count after the single message catches it.
    ASSERT_TRUE(waitForPage(page, QStringLiteral("messages.length >= %1").arg(kMessages), 120000))
        << evaluate(page, "messages.length").toInt();
    // A message alone is reported the same way.
    ASSERT_TRUE(broker.publish(QStringLiteral("till/burst"), QString::fromUtf8("单!").toUtf8()));
    ASSERT_TRUE(waitForPage(page, QStringLiteral("messages.length === %1").arg(kMessages + 1)));
    sent << QString::fromUtf8("单!");
    refused << QString::fromUtf8("Uncaught Error: refused 单!");
    // Joining with '|' checks content and order in one comparison; no payload contains '|'.
    EXPECT_EQ(evaluate(page, "messages.map(m => m[1]).join('|')").toString(), sent.join('|'));
    EXPECT_EQ(evaluate(page, "messages.every(m => m[0] === 'till/burst')").toBool(), true);
    // "Uncaught Error: " is how the page reports an uncaught Error's message.
    EXPECT_EQ(evaluate(page, "errors.join('|')").toString(), refused.join('|'));
}

// The broker accepts only its own user and password; at least three acks, each with the same text,
// show the client retries after each refusal and reports every one.
TEST_F(MqttInPage, ARefusingBrokerIsReportedAtEveryAttempt)
{
    ASSERT_TRUE(broker.start(QStringLiteral("cashier"), QStringLiteral("secret"))) << broker.error().toStdString();
    connect("User=intruder\r\nPwd=guess\r\n");
    const QString refused = QString::fromUtf8("连接已拒绝，未授权");
    EXPECT_TRUE(waitForPage(page, "acks.length >= 3 && acks.every(a => a === '" + refused + "')"))
        << evaluate(page, "JSON.stringify(acks)").toString().toStdString();
}

TEST_F(MqttInPage, ReconnectsWhenTheBrokerComesBack)
{
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    connect();
    ASSERT_TRUE(acksAre(QString::fromUtf8(R"(["连接已接受"])")));
    broker.stop();
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    // A second ack, with no second connect command, shows the client reconnected by itself.
    EXPECT_TRUE(acksAre(QString::fromUtf8(R"(["连接已接受","连接已接受"])")));
}

TEST_F(MqttInPage, APortThatIsNoNumberConnectsNothing)
{
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    // "18x3" is not a number, so no connection starts, yet the ClientID is still kept in the
    // client's settings.
    command("cmd=连接MQTT\r\nHost=127.0.0.1\r\nPort=18x3\r\nClientID=till-1\r\n");
    EXPECT_FALSE(mqtt.client()->active());
    EXPECT_EQ(codec::ansiToUtf16(mqtt.client()->settings().clientId), QStringLiteral("till-1"));
}
