/*
 * Runs one MQTT connection across two threads. The main thread only queues packets and flips
 * flags, then wakes the link thread. The link thread alone connects, writes, reads and closes the
 * socket, and passes each read's whole packets back to the main thread for dispatch. The queue
 * lock, the atomics and the activation counter are what the two sides share. A new activation from
 * setActive makes the link thread drop the current connection and start over. Packets queued
 * before the broker's accepting CONNACK wait in held_ and move to outgoing_ once it arrives.
 */
#include "mqtt/MqttClient.h"

#include "common/LogCategories.h"
#include "common/LogRedaction.h"

#include <QMetaObject>
#include <QObject>
#include <QStringDecoder>
#include <algorithm>
#include <condition_variable>

namespace {

// Upper bound for one receiveSome call; one read may bring several packets, or only part of one.
constexpr size_t kReceiveChunk = 64 * 1024;
// Pause between reconnect attempts; the first attempt after an activation goes without it.
constexpr int kReconnectPauseMs = 100;
// Longest single wait of the link thread, so stopping_ and a new activation are noticed within
// about a second.
constexpr int kIdleWaitMs = 1000;

// Received texts are strict UTF-8: a text with an invalid sequence arrives empty.
QString decodeUtf8(const std::string& bytes)
{
    // Stateless decodes each text on its own; hasError then reports any invalid sequence in it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return decoder.hasError() ? QString() : text;
}

QString connAckText(const std::string& body)
{
    static const char* const texts[] = {"连接已接受",
                                        "连接已拒绝，不支持的协议版本",
                                        "连接已拒绝，不合格的客户端标识符",
                                        "连接已拒绝，服务端不可用",
                                        "连接已拒绝，无效的用户名或密码",
                                        "连接已拒绝，未授权"};
    // The caller checks that the body has at least two bytes; byte 1 is the return code. Codes 0
    // to 5 pick a text, anything higher gives an empty string.
    const uint8_t code = uint8_t(body[1]);
    return code < 6 ? QString::fromUtf8(texts[code]) : QString();
}

// An unset event is skipped rather than called, since calling an empty std::function throws.
template <typename Event, typename... Args> void raise(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

int millisecondsUntil(std::chrono::steady_clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    // Example: 2500 ms left gives 1000, and a time already past gives 0.
    return int(std::clamp<long long>(left.count(), 0, kIdleWaitMs));
}

// Moves `from` in front of `to`, both keeping their order.
void putInFront(std::deque<std::string>& from, std::deque<std::string>& to)
{
    to.insert(to.begin(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
}

}  // namespace

// The QObject belongs to the constructing thread, so lambdas queued on it run there.
MqttClient::MqttClient() : mainThread_(std::make_unique<QObject>()) {}

MqttClient::~MqttClient()
{
    // stopping_ is set before the join so that linkLoop, pause and handOver all leave their loops.
    stopping_ = true;
    tcp_.abort();
    if (linkThread_.joinable())
        linkThread_.join();
    // Closed only after the join, once no other thread touches the socket.
    tcp_.close();
    // Work the link thread queued and nobody ran yet is dropped with its context.
    mainThread_.reset();
}

MqttClient::Settings MqttClient::settings() const
{
    // Returned as a copy under the lock, because the link thread reads settings while the main
    // thread may replace them.
    std::lock_guard<std::mutex> lock(settingsLock_);
    return settings_;
}

void MqttClient::setSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(settingsLock_);
    settings_ = settings;
}

// True only on a real change, so Up followed by Up logs nothing.
bool MqttClient::linkBecomes(Link link) { return link_.exchange(link) != link; }

QString MqttClient::brokerAddress() const
{
    const Settings s = settings();
    return QString::fromLocal8Bit(s.host.c_str()) + QLatin1Char(':') + QString::number(s.port);
}

// ---- the main thread's side ----------------------------------------------

void MqttClient::setActive(bool active)
{
    // New packets go to held_ until this activation's CONNACK. The idle counts restart at -1, so
    // the first counted second makes them 0.
    connAccepted_ = false;
    sendIdleTicks_ = -1;
    receiveIdleTicks_ = -1;
    wantActive_ = active;
    // The link thread compares this with servedActivation_, closes the old connection and starts
    // again.
    ++activation_;
    if (!active && link_.exchange(Link::Unknown) != Link::Unknown)
        qCInfo(lcMqtt).noquote() << "disconnected from" << brokerAddress() << "as the page asked";
    // The thread is started on the first activation and then kept running. Deactivation only
    // changes the flags it reads.
    if (active && !linkThread_.joinable())
        linkThread_ = std::thread([this] { linkLoop(); });
    tcp_.wake();
}

// connectedActivation_ catches up with activation_ only in onConnected, so a connection left from
// an older activation does not count.
bool MqttClient::active() const { return wantActive_ && tcp_.connected() && connectedActivation_ == activation_; }

void MqttClient::enqueue(std::string packet)
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        // Example: with 10 bytes of room left, a 20-byte packet throws and nothing is queued.
        if (queuedBytes_ + packet.size() > kMaxQueuedBytes)
            throw std::runtime_error("the MQTT send queue is full");
        queuedBytes_ += packet.size();
        (connAccepted_ ? outgoing_ : held_).push_back(std::move(packet));
    }
    tcp_.wake();
}

void MqttClient::acceptConnection()
{
    {
        // Held packets go after the outgoing ones in their order. queuedBytes_ stays as it is,
        // because it counts both queues.
        std::lock_guard<std::mutex> lock(queueLock_);
        connAccepted_ = true;
        while (!held_.empty()) {
            outgoing_.push_back(std::move(held_.front()));
            held_.pop_front();
        }
    }
    tcp_.wake();
}

uint16_t MqttClient::takePacketId()
{
    // Identifiers run from 1 to 65535 and never wrap; this counter is never reset, not even on
    // reconnection.
    if (nextPacketId_ > 65534)
        throw std::runtime_error("Message ID has gotten too big");
    return uint16_t(nextPacketId_++);
}

void MqttClient::publish(const std::string& ansiTopic, const QString& payload)
{
    // The payload carries the zero byte that ends its UTF-8 text; an empty one has none.
    std::string bytes = payload.toStdString();
    if (!bytes.empty())
        bytes += '\0';
    enqueue(mqtt::publishPacket(ansiTopic, bytes));
}

void MqttClient::subscribe(const std::string& ansiTopic) { enqueue(mqtt::subscribePacket(takePacketId(), ansiTopic)); }

void MqttClient::unsubscribe(const std::string& ansiTopic)
{
    enqueue(mqtt::unsubscribePacket(takePacketId(), ansiTopic));
}

void MqttClient::ping()
{
    // Counts a second as tickIfDue does on the link thread; the wake lets a requested PINGREQ go
    // out at once.
    countIdleSecond();
    tcp_.wake();
}

// The broker gives a client up after one and a half keep-alive periods without
// a packet from it, whatever it sent the client meanwhile; so a PINGREQ goes
// out when the till has sent nothing for a while, as well as every second
// once the broker has been silent for as long.
void MqttClient::countIdleSecond()
{
    const int sent = ++sendIdleTicks_;
    const int heard = ++receiveIdleTicks_;
    // Example: with a keep-alive of 60, a ping is asked for once either count reaches 55. A
    // keep-alive below 6 asks for one every second.
    if (tcp_.connected() && std::max(sent, heard) >= settings().keepAliveSeconds - 5)
        pingWanted_ = true;
}

// ---- received packets (main thread) --------------------------------------

void MqttClient::dispatchPacket(const mqtt::Message& m)
{
    switch (m.type()) {
    case mqtt::kConnAck: {
        // Used when the CONNACK is too short to carry a code; dropWanted_ then ends the dispatch
        // run and makes the link thread reconnect.
        QString text = QString::fromUtf8("其他错误");
        if (m.body.size() < 2) {
            dropWanted_ = true;
            tcp_.wake();
        } else {
            text = connAckText(m.body);
            // Accepting first moves the held packets to outgoing_ before the page hears of the
            // CONNACK.
            if (m.body[1] == 0)
                acceptConnection();
            if (m.body[1] == 0 && linkBecomes(Link::Up))
                qCInfo(lcMqtt).noquote() << "connected to" << brokerAddress();
            else if (m.body[1] != 0 && linkBecomes(Link::Down))
                qCWarning(lcMqtt).noquote() << "the broker at" << brokerAddress() << "refused the connection:" << text;
        }
        // Raised for accepted, refused and malformed CONNACKs alike.
        raise(events.connAck, text);
        break;
    }
    case mqtt::kPublish: {
        // Read as QoS 0 whatever the header says: an identifier stays in the payload.
        const size_t topicLength = mqtt::leadingWord(m.body);
        // A topic length that runs past the body drops the packet without an event.
        if (2 + topicLength > m.body.size())
            return;
        // Example: body "\0\3a/bxy" gives topic "a/b" and payload "xy".
        raise(events.publish, decodeUtf8(m.body.substr(2, topicLength)), decodeUtf8(m.body.substr(2 + topicLength)));
        break;
    }
    case mqtt::kSubAck: {
        const int id = mqtt::leadingWord(m.body);
        // The granted QoS is byte 2 when present, otherwise 0.
        raise(events.subAck, id, m.body.size() >= 3 ? int(uint8_t(m.body[2])) : 0);
        break;
    }
    case mqtt::kUnsubAck: raise(events.unsubAck, int(mqtt::leadingWord(m.body)), 0); break;
    case mqtt::kPingResp: raise(events.pingResp); break;
    default: break;
    }
}

void MqttClient::dispatchPackets(const std::vector<mqtt::Message>& messages)
{
    for (const mqtt::Message& message : messages) {
        // Set by a short CONNACK; the packets after it belong to a connection that is being
        // dropped.
        if (dropWanted_)
            break;
        try {
            dispatchPacket(message);
        } catch (const std::exception&) {
            // A malformed packet or a failing event: dropped with the packet.
        }
    }
    try {
        // Raised even when every packet's event failed, so queued page work still goes out.
        raise(events.packetsDispatched);
    } catch (const std::exception&) {
    }
}

// ---- the link thread ------------------------------------------------------

void MqttClient::linkLoop()
{
    // Each pass does one of three things: it waits idle, it reconnects, or it exchanges bytes. On
    // leaving, closeConnection keeps the unsent whole packets.
    while (!stopping_) {
        followActivation();
        if (!wantActive_ || !connectWanted_)
            tcp_.wait(false, kIdleWaitMs);
        else if (!tcp_.connected() || connectionIsDead())
            reconnect();
        else
            exchange();
    }
    closeConnection();
}

void MqttClient::followActivation()
{
    if (!activationChanged())
        return;
    // Marks this activation as served and drops any connection of the previous one. connectWanted_
    // then follows the new wish.
    servedActivation_ = activation_;
    closeConnection();
    connectWanted_ = wantActive_;
    firstAttempt_ = true;
}

void MqttClient::pause(int ms)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    // Ends early on destruction or on a new activation.
    while (!stopping_ && !activationChanged() && Clock::now() < until)
        tcp_.wait(false, millisecondsUntil(until));
}

void MqttClient::reconnect()
{
    // Only a link that was Up is reported lost; a failed first connect is logged below instead.
    if (link_ == Link::Up && linkBecomes(Link::Down))
        qCWarning(lcMqtt).noquote() << "connection to" << brokerAddress() << "lost; reconnecting";
    closeConnection();
    if (!firstAttempt_)
        pause(kReconnectPauseMs);
    firstAttempt_ = false;
    // Gives up this attempt if the pause ended for destruction or a new activation; the next loop
    // pass deals with it.
    if (stopping_ || activationChanged())
        return;
    const Settings s = settings();
    try {
        // The predicate lets a connect in progress give up on destruction or a new activation.
        tcp_.connect(s.host, s.port, kConnectTimeoutMs, [this] { return stopping_ || activationChanged(); });
        onConnected();
    } catch (const std::exception& failure) {
        tcp_.close();
        // Until a connection has once succeeded, a failed connect is not tried again.
        connectWanted_ = everConnected_;
        if (linkBecomes(Link::Down))
            qCWarning(lcMqtt).noquote() << QStringLiteral(
                                               "cannot reach the broker at %1: %2; retrying while the page wants it")
                                               .arg(brokerAddress(), log_redaction::failure(failure.what()));
    }
}

void MqttClient::onConnected()
{
    everConnected_ = true;
    connAccepted_ = false;
    sendIdleTicks_ = -1;
    receiveIdleTicks_ = -1;
    const Settings s = settings();
    // CONNECT goes straight into writing_, ahead of every queued packet. It is not marked as from
    // the queue, so it is never requeued.
    writing_ = mqtt::connectPacket({s.clientId, s.user, s.password, s.keepAliveSeconds, s.cleanSession});
    written_ = 0;
    writingFromQueue_ = false;
    lastByteIn_ = lastWriteProgress_ = Clock::now();
    nextTick_ = lastByteIn_ + std::chrono::seconds(1);
    // From here active() reports true for this activation.
    connectedActivation_ = servedActivation_;
}

// Whole packets that did not go out wait for the next connection; one cut
// short is lost, as its rest must not reach another connection.
void MqttClient::closeConnection()
{
    tcp_.close();
    connAccepted_ = false;
    std::lock_guard<std::mutex> lock(queueLock_);
    // Only an untouched queue packet goes back, and its bytes are counted again. A partly written
    // packet or a PINGREQ is dropped.
    if (writingFromQueue_ && written_ == 0) {
        queuedBytes_ += writing_.size();
        outgoing_.push_front(std::move(writing_));
    }
    // Example: outgoing [A, B] and held [C] become held [A, B, C], to be released by the next
    // accepting CONNACK.
    putInFront(outgoing_, held_);
    writing_.clear();
    written_ = 0;
    writingFromQueue_ = false;
    // A half-received packet cannot continue on a new connection.
    received_.clear();
    pingWanted_ = false;
    dropWanted_ = false;
}

bool MqttClient::connectionIsDead()
{
    const int keepAlive = settings().keepAliveSeconds;
    const Clock::time_point now = Clock::now();
    // Example: with a keep-alive of 60, the connection is dead at the 61st second without a
    // received byte.
    if (dropWanted_ || receiveIdleTicks_ > keepAlive)
        return true;
    // A keep-alive of 0 still allows a one-second write stall.
    if (!writing_.empty() && now - lastWriteProgress_ >= std::chrono::seconds(std::max(keepAlive, 1))) {
        qCWarning(lcMqtt).noquote() << "the broker at" << brokerAddress() << "has taken no bytes for"
                                    << std::max(keepAlive, 1) << "s";
        return true;
    }
    if (!received_.empty() && now - lastByteIn_ >= std::chrono::milliseconds(kReadTimeoutMs)) {
        qCWarning(lcMqtt).noquote() << "a packet from" << brokerAddress() << "stopped arriving after"
                                    << received_.size() << "bytes";
        return true;
    }
    return false;
}

void MqttClient::exchange()
{
    tickIfDue();
    takeNextPacket();
    // Waits for writability only when there is something to write, and never past the next
    // one-second tick.
    const TcpClient::Readiness ready = tcp_.wait(!writing_.empty(), millisecondsUntil(nextTick_));
    try {
        if (ready.writable)
            writeSome();
        if (ready.readable)
            readSome();
    } catch (const mqtt::PacketError& refused) {
        qCWarning(lcMqtt).noquote() << "closing the connection to" << brokerAddress()
                                    << "after a bad packet:" << refused.what();
        dropWanted_ = true;
    } catch (const std::exception&) {
        // A broken connection: the next pass finds it down and reconnects.
    }
}

void MqttClient::tickIfDue()
{
    const Clock::time_point now = Clock::now();
    if (now < nextTick_)
        return;
    // If the thread fell behind, only one second is counted and the next tick is due at once;
    // missed ticks are not caught up.
    nextTick_ = std::max(nextTick_ + std::chrono::seconds(1), now);
    countIdleSecond();
}

void MqttClient::takeNextPacket()
{
    if (!writing_.empty())
        return;
    written_ = 0;
    writingFromQueue_ = false;
    lastWriteProgress_ = Clock::now();  // a stall counts from when bytes wait
    // A requested PINGREQ goes ahead of queued packets, since it keeps the broker from giving the
    // client up.
    if (pingWanted_.exchange(false)) {
        writing_ = mqtt::pingPacket();
        return;
    }
    std::lock_guard<std::mutex> lock(queueLock_);
    if (!outgoing_.empty()) {
        writing_ = std::move(outgoing_.front());
        outgoing_.pop_front();
        // The packet's bytes leave the limit's count once it is taken for writing.
        queuedBytes_ -= writing_.size();
        writingFromQueue_ = true;
    }
}

void MqttClient::writeSome()
{
    while (!writing_.empty()) {
        const size_t sent = tcp_.sendSome(std::string_view(writing_).substr(written_));
        // A zero return means the socket takes no more for now; the rest waits for the next
        // writable wait.
        if (sent == 0)
            return;
        written_ += sent;
        lastWriteProgress_ = Clock::now();
        if (written_ == writing_.size()) {
            // The send-idle count restarts only when a whole packet has gone.
            sendIdleTicks_ = -1;
            writing_.clear();
            takeNextPacket();
        }
    }
}

void MqttClient::readSome()
{
    const std::string bytes = tcp_.receiveSome(kReceiveChunk);
    if (bytes.empty())
        return;
    receiveIdleTicks_ = -1;
    lastByteIn_ = Clock::now();
    received_ += bytes;
    std::vector<mqtt::Message> whole;
    size_t offset = 0;
    try {
        size_t used = 0;
        while (!stopping_ && !dropWanted_) {
            // nextMessage gives nothing while a packet is incomplete and sets used to the bytes it
            // consumed.
            std::optional<mqtt::Message> message = mqtt::nextMessage(std::string_view(received_).substr(offset), used);
            if (!message)
                break;
            offset += used;
            whole.push_back(std::move(*message));
        }
    } catch (const mqtt::PacketError&) {
        handOver(std::move(whole));  // the packets before the bad one still count
        throw;
    }
    // Keeps only the incomplete tail for the next read.
    received_.erase(0, offset);
    handOver(std::move(whole));
}

// Blocks the link thread until the main thread has dispatched the packets, which keeps events in
// arrival order. The 50 ms wait steps let destruction end the wait.
void MqttClient::handOver(std::vector<mqtt::Message> messages)
{
    if (messages.empty())
        return;
    struct Handoff {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared so the flag outlives this frame if the link thread stops waiting before the main
    // thread runs the lambda.
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        mainThread_.get(),
        [this, handoff, messages = std::move(messages)] {
            dispatchPackets(messages);
            std::lock_guard<std::mutex> lock(handoff->lock);
            handoff->finished = true;
            handoff->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(handoff->lock);
    while (!handoff->finished && !stopping_)
        handoff->done.wait_for(lock, std::chrono::milliseconds(50));
}
