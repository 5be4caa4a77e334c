// The MQTT client against a scripted peer on 127.0.0.1 that records what the
// client sends and answers with bytes the test chooses.

#include "ScriptedPeer.h"
#include "mqtt/MqttClient.h"
#include "mqtt/MqttPackets.h"
#include "support/CapturedLog.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using test_support::waitUntil;

namespace {

// A listener on 127.0.0.1 with room for no connection but the one it was
// handed: until it is taken, further connection attempts are dropped unanswered.
class FullListener {
public:
    FullListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~FullListener()
    {
        for (int fd : {filler_, taken_, listener_})
            if (fd >= 0)
                ::close(fd);
    }
    int port() const { return port_; }
    // Takes the waiting connection, which makes room for the next attempt.
    void makeRoom() { taken_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); }
    // The first bytes of the next connection, if one comes within 20 s.
    QByteArray firstBytesOfNextConnection(int count)
    {
        pollfd waiting{listener_, POLLIN, 0};
        const int fd = ::poll(&waiting, 1, 20000) == 1 ? ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        QByteArray bytes(count, '\0');
        int got = 0;
        while (fd >= 0 && got < count) {
            const ssize_t n = ::recv(fd, bytes.data() + got, size_t(count - got), 0);
            if (n <= 0)
                break;
            got += int(n);
        }
        if (fd >= 0)
            ::close(fd);
        return bytes.left(got);
    }

private:
    int listener_ = -1;
    int filler_ = -1;
    int taken_ = -1;
    int port_ = 0;
};

const QByteArray kConnect = QByteArray::fromHex("101A00044D5154540 4C2003C000A53686F77546573744944 00000000");
const QByteArray kAccepted = QByteArray::fromHex("20020000");

// What is wrong with the bytes one connection carried, or nothing: CONNECT
// first, then only whole PINGREQs and whole PUBLISHes to "s" whose payload is
// one letter repeated and a zero byte; only the last packet may be cut short.
QString faultInConnection(const QByteArray& bytes, const QByteArray& connect)
{
    if (!bytes.startsWith(connect))
        return QStringLiteral("it does not begin with CONNECT");
    for (qsizetype at = connect.size(); at < bytes.size();) {
        const QByteArray rest = bytes.mid(at);
        size_t used = 0;
        std::optional<mqtt::Message> m;
        try {
            m = mqtt::nextMessage(std::string_view(rest.constData(), size_t(rest.size())), used);
        } catch (const mqtt::PacketError& e) {
            return QStringLiteral("at byte %1: %2").arg(at).arg(QString::fromUtf8(e.what()));
        }
        if (!m)  // cut short when the connection ended
            return uint8_t(rest[0]) == 0x30 || uint8_t(rest[0]) == 0xC0
                       ? QString()
                       : QStringLiteral("at byte %1: a stray byte").arg(at);
        const bool ping = m->header == 0xC0 && m->body.empty();
        const std::string& b = m->body;
        const bool publish = m->header == 0x30 && b.size() > 4 && b.compare(0, 3, std::string("\0\1s", 3)) == 0 &&
                             b.back() == '\0' && b.find_first_not_of(b[3], 3) == b.size() - 1;
        if (!ping && !publish)
            return QStringLiteral("at byte %1: a packet of type %2 and %3 bytes that the client never sent")
                .arg(at)
                .arg(m->type())
                .arg(b.size());
        at += qsizetype(used);
    }
    return {};
}

class Client : public ::testing::Test {
protected:
    ScriptedPeer peer;
    MqttClient client;
    QStringList events;

    void SetUp() override
    {
        ASSERT_GT(peer.port(), 0);
        MqttClient::Settings s;
        s.port = peer.port();
        client.setSettings(s);
        client.events.connAck = [this](const QString& t) { events << "connack:" + t; };
        client.events.publish = [this](const QString& topic, const QString& payload) {
            events << "publish:" + topic + "|" + payload;
        };
        client.events.subAck = [this](int id, int qos) { events << QStringLiteral("suback:%1,%2").arg(id).arg(qos); };
        client.events.unsubAck = [this](int id, int qos) {
            events << QStringLiteral("unsuback:%1,%2").arg(id).arg(qos);
        };
        client.events.pingResp = [this] { events << "pingresp"; };
    }

    // Activates and waits until the peer has the CONNECT.
    void connect(int connection = 0)
    {
        client.setActive(true);
        ASSERT_TRUE(waitUntil([&] { return peer.received(connection).size() >= kConnect.size(); }));
    }
    void accept(int connection = 0)
    {
        ASSERT_TRUE(peer.send(connection, kAccepted));
        ASSERT_TRUE(waitUntil([&] { return events.contains(QString::fromUtf8("connack:连接已接受")); }));
    }
    // Sends packets and waits until `count` events have come in all.
    void receive(const QByteArray& packets, int count)
    {
        ASSERT_TRUE(peer.send(0, packets));
        ASSERT_TRUE(waitUntil([&] { return events.size() >= count; })) << events.join(" ").toStdString();
    }
    QByteArray sentAfterConnect(int connection = 0) const { return peer.received(connection).mid(kConnect.size()); }
};

}  // namespace

TEST_F(Client, SendsConnectAtOnceAndQueuesTheRestUntilTheBrokerAccepts)
{
    connect();
    EXPECT_EQ(peer.received(0), kConnect);
    client.publish("a", QStringLiteral("hi"));
    client.subscribe("a");
    client.unsubscribe("a");
    EXPECT_EQ(sentAfterConnect(), QByteArray()) << "nothing goes out before the CONNACK";
    accept();
    const QByteArray queued = QByteArray::fromHex("3006000161686900"
                                                  "8206000100016100"
                                                  "A20500020001 61");
    ASSERT_TRUE(waitUntil([&] { return sentAfterConnect().size() >= queued.size(); }));
    EXPECT_EQ(sentAfterConnect().toHex(' '), queued.toHex(' '));
    client.publish("a", QString());
    ASSERT_TRUE(waitUntil([&] { return sentAfterConnect().size() > queued.size(); }));
    EXPECT_EQ(sentAfterConnect().mid(queued.size()).toHex(' '), "30 03 00 01 61")
        << "accepted: written at once, no zero byte";
}

TEST_F(Client, ReportsEveryRefusalAndARefusedConnectionKeepsItsQueue)
{
    connect();
    const char* const texts[] = {"连接已接受",
                                 "连接已拒绝，不支持的协议版本",
                                 "连接已拒绝，不合格的客户端标识符",
                                 "连接已拒绝，服务端不可用",
                                 "连接已拒绝，无效的用户名或密码",
                                 "连接已拒绝，未授权",
                                 "",
                                 ""};
    // Refusals only, so the queue is still held afterwards; back to back, so read without the idle sleep.
    QByteArray refusals;
    QStringList expected;
    for (int code = 7; code >= 1; --code) {
        refusals += QByteArray::fromHex("200200") + char(code);
        expected << "connack:" + QString::fromUtf8(texts[code]);
    }
    receive(refusals, 7);
    EXPECT_EQ(events, expected);
    client.publish("a", QStringLiteral("x"));
    EXPECT_EQ(sentAfterConnect(), QByteArray()) << "a refused connection keeps its queue";
}

TEST_F(Client, AConnAckCutShortIsAnErrorAndTheClientConnectsAgain)
{
    connect();
    receive(QByteArray::fromHex("200100"), 1);
    EXPECT_EQ(events, QStringList{QString::fromUtf8("connack:其他错误")});
    ASSERT_TRUE(waitUntil([&] { return peer.received(1).size() >= kConnect.size(); }, std::chrono::seconds(10)));
    EXPECT_EQ(peer.received(1), kConnect);
}

TEST_F(Client, HandsEachReceivedPacketToItsEvent)
{
    connect();
    accept();
    events.clear();
    QByteArray longPublish = QByteArray::fromHex("30C102") + QByteArray::fromHex("000174") + QByteArray(318, 'y');
    receive(QByteArray::fromHex("3206000161"
                                "0007"
                                "78")                            // QoS 1: the identifier stays in the payload
                + QByteArray::fromHex("9003000501")              // SUBACK granting QoS 1
                + QByteArray::fromHex("90020006")                // SUBACK without a granted QoS
                + QByteArray::fromHex("B0020007")                // UNSUBACK
                + QByteArray::fromHex("D000")                    // PINGRESP
                + QByteArray::fromHex("0000")                    // type 0: ignored
                + QByteArray::fromHex("3003000561")              // topic longer than the body: dropped
                + QByteArray::fromHex("3005000161C328")          // invalid UTF-8: an empty payload
                + QByteArray::fromHex("30090003E4B8AD61E69687")  // UTF-8 topic and payload
                + longPublish,
            8);
    EXPECT_EQ(events, (QStringList{"publish:a|" + QString(QChar(0)) + QChar(7) + "x", "suback:5,1", "suback:6,0",
                                   "unsuback:7,0", "pingresp", "publish:a|", QString::fromUtf8("publish:中|a文"),
                                   "publish:t|" + QString(318, 'y')}))
        << events.join(" ").toStdString();
    EXPECT_EQ(sentAfterConnect(), QByteArray()) << "no PUBACK or anything else went out";
}

// What one read brings is dispatched together: each packet's event in order,
// then packetsDispatched once. A packet that arrives meanwhile waits for the
// next hand-off, and an event that throws loses its own packet only.
TEST_F(Client, PacketsThatArriveTogetherAreDispatchedTogetherInOrder)
{
    connect();
    accept();
    events.clear();
    const auto publishOf = [](char letter) { return QByteArray::fromHex("3004000174") + letter; };
    client.events.packetsDispatched = [this] { events << "dispatched"; };
    client.events.publish = [this, publishOf](const QString&, const QString& payload) {
        events << "publish:" + payload;
        if (payload == "a")
            peer.send(0, publishOf('d'));
        if (payload == "b")
            throw std::runtime_error("the page's callback failed");
    };
    receive(publishOf('a') + publishOf('b') + publishOf('c'), 6);
    EXPECT_EQ(events, (QStringList{"publish:a", "publish:b", "publish:c", "dispatched", "publish:d", "dispatched"}))
        << events.join(" ").toStdString();
}

TEST_F(Client, PingsAQuietLineThenGivesItUpAndConnectsAgain)
{
    MqttClient::Settings s = client.settings();
    s.keepAliveSeconds = 6;
    client.setSettings(s);
    connect();
    accept();
    // Silent passes take about a second each; pings go out from tick K-5 up
    // to tick K+1, the first one above K, after which the line counts as dead.
    ASSERT_TRUE(waitUntil([&] { return peer.connectionCount() >= 2 && peer.received(1).size() >= kConnect.size(); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(sentAfterConnect(0).toHex(' '), QByteArray::fromHex("C000C000C000C000C000C000C000").toHex(' '));
    EXPECT_EQ(int(peer.received(1).at(11)), 6) << "CONNECT carries keep-alive 6";
}

TEST_F(Client, ConnectCarriesTheWholeKeepAlive)
{
    const struct {
        int keepAlive;
        QByteArray bytes;  // the two bytes of CONNECT's variable header that carry it
    } cases[] = {{300, "\x01\x2C"}, {65535, "\xFF\xFF"}, {0, QByteArray(2, '\0')}};
    int connection = 0;
    for (const auto& c : cases) {
        MqttClient::Settings s = client.settings();
        s.keepAliveSeconds = c.keepAlive;
        client.setSettings(s);
        connect(connection);
        EXPECT_EQ(peer.received(connection).mid(10, 2).toHex(' '), c.bytes.toHex(' ')) << c.keepAlive;
        ++connection;
    }
}

TEST_F(Client, ActivatingReturnsWhileTheConnectIsStillUnderWay)
{
    FullListener listener;
    MqttClient::Settings s = client.settings();
    s.port = listener.port();
    client.setSettings(s);
    client.setActive(true);  // its first attempt is dropped: there is no room yet
    listener.makeRoom();     // a connect still under way gets in with its next attempt
    EXPECT_EQ(listener.firstBytesOfNextConnection(kConnect.size()).toHex(' '), kConnect.toHex(' '));
}

TEST_F(Client, APacketThatArrivesSlowlyIsReadWholeAndTheNextOneToo)
{
    connect();
    accept();
    events.clear();
    const QByteArray payload(200000, 'p');
    const QByteArray slow = QByteArray::fromHex("30") +
                            QByteArray::fromStdString(mqtt::encodeRemainingLength(3 + 200000)) +
                            QByteArray::fromHex("000174") + payload;
    // Steadily, in pieces, over longer than the silence a packet may have between its bytes.
    std::thread trickle([&] {
        const int pieces = 40;
        const int size = int(slow.size() + pieces - 1) / pieces;
        for (int i = 0; i < pieces; ++i) {
            peer.send(0, slow.mid(i * size, size));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        peer.send(0, QByteArray::fromHex("3004000174") + "n");
    });
    const bool both = waitUntil([&] { return events.size() >= 2; }, std::chrono::seconds(20));
    trickle.join();
    ASSERT_TRUE(both) << events.join(" ").left(200).toStdString();
    EXPECT_EQ(events, (QStringList{"publish:t|" + QString::fromLatin1(payload), "publish:t|n"}));
    EXPECT_EQ(peer.connectionCount(), 1) << "no reconnection";
}

TEST_F(Client, APacketAboveTheSizeLimitClosesTheConnection)
{
    test_support::CapturedLog log;
    connect();
    accept();
    const QByteArray header = QByteArray::fromHex("30") +
                              QByteArray::fromStdString(mqtt::encodeRemainingLength(16 * 1024 * 1024 + 1));
    ASSERT_TRUE(peer.send(0, header + QByteArray::fromHex("000174") + QByteArray(4096, 'x')));
    ASSERT_TRUE(waitUntil([&] { return peer.received(1).size() >= kConnect.size(); }, std::chrono::seconds(10)))
        << "the client connects anew";
    EXPECT_EQ(peer.received(1), kConnect);
    EXPECT_TRUE(log.text().contains(QStringLiteral("above the limit"))) << log.text().toStdString();
}

TEST_F(Client, APacketNeverContinuesOnTheNextConnection)
{
    connect();
    accept();
    // The broker goes away again and again while messages larger than the
    // connection's buffers are being published, and each new connection is accepted.
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 6; ++i) {
            try {
                client.publish("s", QString(512 * 1024, QChar(u'a' + (round * 6 + i) % 26)));
            } catch (const std::exception&) {
                // A write on the lost connection may fail: the next message goes on.
            }
            QCoreApplication::processEvents();
        }
        peer.close(round);
        ASSERT_TRUE(waitUntil([&] { return peer.received(round + 1).size() >= kConnect.size(); }));
        peer.send(round + 1, kAccepted);
    }
    for (int connection = 0; connection <= rounds; ++connection)
        EXPECT_EQ(faultInConnection(peer.received(connection), kConnect).toStdString(), "")
            << "connection " << connection;
}

TEST_F(Client, DeactivatingClosesTheConnectionWithoutDisconnect)
{
    connect();
    accept();
    client.setActive(false);
    EXPECT_FALSE(client.active());
    ASSERT_FALSE(waitUntil([&] { return peer.send(0, "x") == false; }, std::chrono::seconds(1)) &&
                 sentAfterConnect().contains(char(0xE0)));
    EXPECT_EQ(sentAfterConnect(), QByteArray());
}

TEST_F(Client, AFailedConnectIsSilent)
{
    MqttClient::Settings s = client.settings();
    s.port = 1;  // nothing listens there
    client.setSettings(s);
    client.setActive(true);
    EXPECT_FALSE(client.active());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Client, PacketIdentifiersRunOutAfter65534)
{
    for (int i = 0; i < 65534; ++i)
        client.subscribe("t");  // not connected: each waits in the queue
    EXPECT_THROW(client.subscribe("t"), std::runtime_error);
    try {
        client.unsubscribe("t");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Message ID has gotten too big");
    }
}

TEST(MqttClientLifetime, EndsPromptlyWhateverTheReaderIsDoing)
{
    ScriptedPeer peer;
    for (int round = 0; round < 3; ++round) {
        MqttClient client;
        MqttClient::Settings s;
        s.port = peer.port();
        client.setSettings(s);
        client.setActive(true);  // the reader starts and sleeps on a quiet line
        ASSERT_TRUE(waitUntil([&] { return peer.connectionCount() >= round + 1; }));
        if (round == 1)
            peer.close(peer.connectionCount() - 1);  // and now reconnects in a loop
    }
    SUCCEED();
}
