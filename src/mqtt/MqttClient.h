#pragma once
// One MQTT connection with a broker, as the till's pages know it: connects and
// sends CONNECT, publishes at QoS 0, subscribes and unsubscribes one topic at
// a time, pings when the line is quiet, notices a dead connection and
// reconnects by itself while it is wanted.
//
// The main thread never waits on the network: its calls only hand packets to
// a queue and wake the link thread, which alone owns the socket. That thread
// connects, writes what the connection will take without blocking, takes the
// packets off the connection and hands all that one read brought to the main
// thread at once, waiting until their events have run there: events come one
// at a time in arrival order, and a burst costs one hand-off per read, not
// one per packet.
//
// Packets written before the broker accepted the connection wait in a queue
// and go out, in order, once it has; whole packets not yet written when a
// connection ends wait for the next one, and a packet is never split across
// two connections. Subscriptions are not restored after a reconnection: every
// accepted CONNACK is reported and the page subscribes anew.

#include "mqtt/MqttPackets.h"
#include "platform/tcp/TcpClient.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;

class MqttClient {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    // The longest silence inside a packet that has begun to arrive; after it the
    // stream cannot be followed any more and the connection is made anew.
    static constexpr int kReadTimeoutMs = 3000;
    // Bytes of packets waiting to be written beyond which a publish, subscribe
    // or unsubscribe fails instead of growing the queue.
    static constexpr size_t kMaxQueuedBytes = 64 * 1024 * 1024;

    // Names are code-page texts, as the broker receives them.
    struct Settings {
        std::string clientId = "ShowTestID";
        std::string host = "127.0.0.1";
        int port = 1883;
        std::string user;
        std::string password;
        int keepAliveSeconds = 60;  // 0 to mqtt::kMaxKeepAliveSeconds
        bool cleanSession = true;
    };

    // Each runs on the main thread.
    struct Events {
        std::function<void(const QString& text)> connAck;
        std::function<void(const QString& topic, const QString& payload)> publish;
        std::function<void()> pingResp;
        std::function<void(int packetId, int grantedQos)> subAck;
        std::function<void(int packetId, int grantedQos)> unsubAck;
        // After the events of packets that arrived together, so whatever they
        // queued for the page can go to it at once.
        std::function<void()> packetsDispatched;
    };

    // Construct on the main thread: events are run there.
    MqttClient();
    // Stops the link thread without waiting out its waits.
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    Settings settings() const;
    void setSettings(const Settings& settings);
    // Set before activating; the link thread reads them while dispatching.
    Events events;

    // Returns at once. True: the link thread closes any connection, connects
    // and sends CONNECT; a failed connect is silent, and is retried only once
    // a connection has succeeded before. False: close without DISCONNECT.
    void setActive(bool active);
    // The connection of the latest activation is up.
    bool active() const;

    // Each throws when kMaxQueuedBytes are already waiting.
    void publish(const std::string& ansiTopic, const QString& payload);
    void subscribe(const std::string& ansiTopic);    // also throws "Message ID has gotten too big"
    void unsubscribe(const std::string& ansiTopic);  // likewise
    // Counts one quiet second; asks for a PINGREQ once the line has been quiet long enough.
    void ping();

    // The received packet's event; public for the fuzzer.
    void dispatchPacket(const mqtt::Message& message);
    // Each packet's event in order, then packetsDispatched. An event that
    // throws loses its own packet only; a CONNACK that asks for the connection
    // to be dropped ends the run, as the packets after it are not followed.
    void dispatchPackets(const std::vector<mqtt::Message>& messages);

private:
    using Clock = std::chrono::steady_clock;

    // Any thread.
    void enqueue(std::string packet);
    void acceptConnection();
    void countIdleSecond();
    uint16_t takePacketId();
    // The log tells changes of the link only, not every attempt of a reconnect loop.
    enum class Link { Unknown, Up, Down };
    bool linkBecomes(Link link);
    QString brokerAddress() const;

    // Link thread only.
    void linkLoop();
    void followActivation();
    bool activationChanged() const { return activation_ != servedActivation_; }
    void reconnect();
    // Waits up to `ms` unless the client is being destroyed or activated anew.
    void pause(int ms);
    void onConnected();
    void closeConnection();
    bool connectionIsDead();
    void exchange();
    void tickIfDue();
    void takeNextPacket();
    void writeSome();
    void readSome();
    void handOver(std::vector<mqtt::Message> messages);

    TcpClient tcp_;
    mutable std::mutex settingsLock_;
    Settings settings_;

    // Shared between the main thread and the link thread.
    std::mutex queueLock_;
    std::deque<std::string> held_;      // until the broker accepts the connection
    std::deque<std::string> outgoing_;  // to be written on the accepted connection
    size_t queuedBytes_ = 0;            // of both
    std::atomic<bool> connAccepted_{false};
    std::atomic<bool> wantActive_{false};
    std::atomic<uint64_t> activation_{0};
    std::atomic<uint64_t> connectedActivation_{0};
    std::atomic<bool> pingWanted_{false};
    std::atomic<bool> dropWanted_{false};
    // Seconds without a packet sent, and without a byte received.
    std::atomic<int> sendIdleTicks_{-1};
    std::atomic<int> receiveIdleTicks_{-1};
    std::atomic<Link> link_{Link::Unknown};
    uint32_t nextPacketId_ = 1;  // main thread only

    // Link thread only.
    uint64_t servedActivation_ = 0;
    bool connectWanted_ = false;
    bool firstAttempt_ = true;
    bool everConnected_ = false;
    std::string writing_;  // the packet being written, and how much of it has gone
    size_t written_ = 0;
    bool writingFromQueue_ = false;
    std::string received_;  // bytes of packets not yet whole
    Clock::time_point lastByteIn_, lastWriteProgress_, nextTick_;

    std::unique_ptr<QObject> mainThread_;  // queued work runs in its thread
    std::thread linkThread_;
    std::atomic<bool> stopping_{false};
};
