#pragma once
// One MQTT connection with a broker, as the till's pages know it: connects and
// sends CONNECT, publishes at QoS 0, subscribes and unsubscribes one topic at
// a time, pings when the line is quiet, notices a dead connection and
// reconnects by itself while it is wanted. A reader thread takes the packets
// off the connection and runs each one's event on the main thread, waiting
// until it is done, so events come one at a time in arrival order.
//
// Packets written before the broker accepted the connection wait in a queue
// and go out, in order, once it has. Subscriptions are not restored after a
// reconnection: every accepted CONNACK is reported and the page subscribes anew.

#include "mqtt/MqttPackets.h"
#include "platform/tcp/TcpClient.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

class MqttClient {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kReadTimeoutMs = 3000;

    // Names are code-page texts, as the broker receives them.
    struct Settings {
        std::string clientId = "ShowTestID";
        std::string host = "127.0.0.1";
        int port = 1883;
        std::string user;
        std::string password;
        int keepAliveSeconds = 60;
        bool cleanSession = true;
    };

    // Each runs on the main thread.
    struct Events {
        std::function<void(const QString& text)> connAck;
        std::function<void(const QString& topic, const QString& payload)> publish;
        std::function<void()> pingResp;
        std::function<void(int packetId, int grantedQos)> subAck;
        std::function<void(int packetId, int grantedQos)> unsubAck;
    };

    // Construct on the main thread: events are run there.
    MqttClient();
    // Stops the reader thread without waiting out its sleeps.
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    Settings settings() const;
    void setSettings(const Settings& settings);
    // Set before activating; the reader reads them while dispatching.
    Events events;

    // True: close any connection, connect (waiting for the connect) and send
    // CONNECT; a failed connect is silent. False: close without DISCONNECT.
    void setActive(bool active);
    bool active() const { return tcp_.connected(); }

    // Throw TcpError when the connection breaks under the write.
    void publish(const std::string& ansiTopic, const QString& payload);
    void subscribe(const std::string& ansiTopic);    // throws "Message ID has gotten too big"
    void unsubscribe(const std::string& ansiTopic);  // likewise
    // Counts one quiet second; sends PINGREQ once the line has been quiet long enough.
    void ping();

    // The received packet's event; public for the fuzzer.
    void dispatchPacket(const mqtt::Message& message);

private:
    void activate(bool active, bool byReader);
    void onTcpConnected();
    void closeConnection();
    void sendConnect();
    void sendOrQueue(const std::string& packet);
    void writeNow(const std::string& packet);
    void flushPending();
    uint16_t takePacketId();
    mqtt::Message readPacket();
    void readerLoop();
    bool readerPass();
    // Sleeps unless the client is being destroyed; false then.
    bool sleepFor(int ms);
    void runOnMainThread(const std::function<void()>& work);
    // The log tells changes of the link only, not every attempt of a reconnect loop.
    enum class Link { Unknown, Up, Down };
    bool linkBecomes(Link link);
    QString brokerAddress() const;

    TcpClient tcp_;
    mutable std::mutex settingsLock_;
    Settings settings_;
    std::mutex activation_;   // an activation and a reconnection never overlap
    std::mutex sending_;      // the queue and every write to the connection
    std::deque<std::string> pending_;
    std::atomic<bool> wantActive_{false};
    std::atomic<bool> connAccepted_{false};
    std::atomic<int> idleTicks_{-1};
    std::atomic<Link> link_{Link::Unknown};
    std::atomic<int> readTimeoutMs_{10000};
    uint32_t nextPacketId_ = 1;  // main thread only

    std::unique_ptr<QObject> mainThread_;  // queued work runs in its thread
    std::thread reader_;
    std::mutex waking_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
};
