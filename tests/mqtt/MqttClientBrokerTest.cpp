// The MQTT client against a real mosquitto broker: a till that only receives,
// and a broker that stops taking bytes.

#include "mqtt/MqttClient.h"
#include "support/CapturedLog.h"
#include "support/MosquittoBroker.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using test_support::waitUntil;

namespace {

class BrokerClient : public ::testing::Test {
protected:
    MosquittoBroker broker;
    MqttClient client;
    QStringList received;
    int accepted = 0;
    int subscribed = 0;

    void SetUp() override
    {
        ASSERT_TRUE(broker.start()) << broker.error().toStdString();
        MqttClient::Settings s;
        s.port = broker.port();
        s.clientId = "till-1";
        s.keepAliveSeconds = 6;  // the broker gives the client up after 9 s without a packet from it
        client.setSettings(s);
        client.events.connAck = [this](const QString& text) { accepted += text == QString::fromUtf8("连接已接受"); };
        client.events.subAck = [this](int, int) { ++subscribed; };
        client.events.publish = [this](const QString&, const QString& payload) { received << payload; };
        client.setActive(true);
        ASSERT_TRUE(waitUntil([&] { return accepted == 1; }));
    }
};

// Continues a stopped process when told to, or on its own after a while, so
// that a client that waits for it cannot wait for ever.
class Continuer {
public:
    explicit Continuer(pid_t pid) : pid_(pid)
    {
        ::kill(pid_, SIGSTOP);
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(lock_);
            if (!told_.wait_for(lock, std::chrono::seconds(30), [this] { return toldToContinue_; }))
                continuedAlone_ = true;
            ::kill(pid_, SIGCONT);
        });
    }
    ~Continuer() { continueNow(); }
    void continueNow()
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            toldToContinue_ = true;
        }
        told_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool continuedAlone() const { return continuedAlone_; }

private:
    pid_t pid_;
    std::mutex lock_;
    std::condition_variable told_;
    bool toldToContinue_ = false;
    std::atomic<bool> continuedAlone_{false};
    std::thread thread_;
};

}  // namespace

TEST_F(BrokerClient, ATillThatOnlyReceivesKeepsItsConnectionAndLosesNoMessage)
{
    client.subscribe("till/in");
    ASSERT_TRUE(waitUntil([&] { return subscribed == 1; }));
    // A message every 100 ms for more than two keep-alive periods; the page sends nothing.
    QProcess pub;
    pub.start(QStringLiteral("mosquitto_pub"),
              {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t", "till/in", "-l"});
    ASSERT_TRUE(pub.waitForStarted());
    constexpr int kMessages = 130;
    QStringList sent;
    QTimer steady;
    QObject::connect(&steady, &QTimer::timeout, [&] {
        if (sent.size() == kMessages) {
            steady.stop();
            pub.closeWriteChannel();
            return;
        }
        sent << QStringLiteral("m%1").arg(sent.size());
        pub.write(sent.last().toUtf8() + "\n");
    });
    steady.start(100);
    EXPECT_TRUE(waitUntil([&] { return received.size() >= kMessages; }, std::chrono::seconds(30)))
        << received.size() << " of " << kMessages << " received";
    pub.waitForFinished(5000);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(accepted, 1) << "the broker never gave the client up";
}

TEST_F(BrokerClient, PublishingToAStoppedBrokerReturnsAndTheDeadConnectionIsMadeAnew)
{
    test_support::CapturedLog log;
    Continuer continuer(pid_t(broker.pid()));
    // Far more than the connection's buffers hold.
    for (int i = 0; i < 12; ++i)
        client.publish("till/out", QString(1 << 20, QLatin1Char('x')));
    EXPECT_FALSE(continuer.continuedAlone()) << "publishing waited for the stopped broker";
    EXPECT_TRUE(waitUntil([&] { return log.text().contains(QStringLiteral("lost; reconnecting")); }))
        << log.text().toStdString();
    EXPECT_FALSE(continuer.continuedAlone()) << "the connection was given up only once the broker went on";
    continuer.continueNow();
    EXPECT_TRUE(waitUntil([&] { return accepted >= 2; }, std::chrono::seconds(30)))
        << "accepted again once the broker goes on";
}
