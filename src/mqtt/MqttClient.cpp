#include "mqtt/MqttClient.h"

#include "common/LogCategories.h"
#include "common/LogRedaction.h"

#include <QMetaObject>
#include <QObject>
#include <QStringDecoder>

namespace {

// Received texts are strict UTF-8: a text with an invalid sequence arrives empty.
QString decodeUtf8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return decoder.hasError() ? QString() : text;
}

QString connAckText(const std::string& body)
{
    static const char* const texts[] = {"连接已接受", "连接已拒绝，不支持的协议版本", "连接已拒绝，不合格的客户端标识符",
                                        "连接已拒绝，服务端不可用", "连接已拒绝，无效的用户名或密码",
                                        "连接已拒绝，未授权"};
    const uint8_t code = uint8_t(body[1]);
    return code < 6 ? QString::fromUtf8(texts[code]) : QString();
}

template <typename Event, typename... Args>
void raise(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

}  // namespace

MqttClient::MqttClient() : mainThread_(std::make_unique<QObject>()) {}

MqttClient::~MqttClient()
{
    stopping_ = true;
    wake_.notify_all();
    tcp_.abort();
    if (reader_.joinable())
        reader_.join();
    // Work the reader queued and nobody ran yet is dropped with its context.
    mainThread_.reset();
}

MqttClient::Settings MqttClient::settings() const
{
    std::lock_guard<std::mutex> lock(settingsLock_);
    return settings_;
}

void MqttClient::setSettings(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(settingsLock_);
    settings_ = settings;
}

// ---- connection ----------------------------------------------------------

void MqttClient::setActive(bool active) { activate(active, false); }

bool MqttClient::linkBecomes(Link link) { return link_.exchange(link) != link; }

QString MqttClient::brokerAddress() const
{
    const Settings s = settings();
    return QString::fromLocal8Bit(s.host.c_str()) + QLatin1Char(':') + QString::number(s.port);
}

void MqttClient::activate(bool active, bool byReader)
{
    std::lock_guard<std::mutex> lock(activation_);
    if (byReader && (!wantActive_ || stopping_))
        return;  // deactivated while the reader waited for its turn
    idleTicks_ = -1;
    wantActive_ = active;
    connAccepted_ = false;
    if (!active) {
        tcp_.close();
        if (link_.exchange(Link::Unknown) != Link::Unknown)
            qCInfo(lcMqtt).noquote() << "disconnected from" << brokerAddress() << "as the page asked";
        return;
    }
    try {
        tcp_.close();
        readTimeoutMs_ = kReadTimeoutMs;
        const Settings s = settings();
        tcp_.connect(s.host, s.port, kConnectTimeoutMs);
        onTcpConnected();
    } catch (const std::exception& failure) {
        tcp_.close();
        if (linkBecomes(Link::Down))
            qCWarning(lcMqtt).noquote() << QStringLiteral("cannot reach the broker at %1: %2; retrying while the page wants it")
                                               .arg(brokerAddress(), log_redaction::failure(failure.what()));
    }
}

void MqttClient::onTcpConnected()
{
    try {
        connAccepted_ = false;
        sendConnect();
        if (!reader_.joinable())
            reader_ = std::thread([this] { readerLoop(); });
    } catch (const std::exception&) {
        // The reader notices a connection that broke under CONNECT.
    }
}

void MqttClient::closeConnection()
{
    tcp_.close();
    connAccepted_ = false;
}

// ---- sending --------------------------------------------------------------

void MqttClient::sendConnect()
{
    const Settings s = settings();
    writeNow(mqtt::connectPacket({s.clientId, s.user, s.password, s.keepAliveSeconds, s.cleanSession}));
}

void MqttClient::writeNow(const std::string& packet)
{
    std::lock_guard<std::mutex> lock(sending_);
    tcp_.write(packet);
}

void MqttClient::sendOrQueue(const std::string& packet)
{
    std::lock_guard<std::mutex> lock(sending_);
    if (connAccepted_)
        tcp_.write(packet);
    else
        pending_.push_back(packet);
}

void MqttClient::flushPending()
{
    std::lock_guard<std::mutex> lock(sending_);
    while (!pending_.empty()) {
        tcp_.write(pending_.front());
        pending_.pop_front();
    }
}

uint16_t MqttClient::takePacketId()
{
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
    sendOrQueue(mqtt::publishPacket(ansiTopic, bytes));
}

void MqttClient::subscribe(const std::string& ansiTopic) { sendOrQueue(mqtt::subscribePacket(takePacketId(), ansiTopic)); }

void MqttClient::unsubscribe(const std::string& ansiTopic)
{
    sendOrQueue(mqtt::unsubscribePacket(takePacketId(), ansiTopic));
}

void MqttClient::ping()
{
    const int ticks = ++idleTicks_;
    if (tcp_.connected() && ticks >= settings().keepAliveSeconds - 5)
        writeNow(mqtt::pingPacket());
}

// ---- receiving ----------------------------------------------------------

mqtt::Message MqttClient::readPacket()
{
    return mqtt::readMessage([this](size_t count) { return tcp_.readExact(count, readTimeoutMs_); });
}

void MqttClient::dispatchPacket(const mqtt::Message& m)
{
    switch (m.type()) {
    case mqtt::kConnAck: {
        QString text = QString::fromUtf8("其他错误");
        if (m.body.size() < 2) {
            closeConnection();
        } else {
            text = connAckText(m.body);
            if (m.body[1] == 0)
                connAccepted_ = true;
            if (m.body[1] == 0 && linkBecomes(Link::Up))
                qCInfo(lcMqtt).noquote() << "connected to" << brokerAddress();
            else if (m.body[1] != 0 && linkBecomes(Link::Down))
                qCWarning(lcMqtt).noquote() << "the broker at" << brokerAddress() << "refused the connection:" << text;
        }
        raise(events.connAck, text);
        break;
    }
    case mqtt::kPublish: {
        // Read as QoS 0 whatever the header says: an identifier stays in the payload.
        const size_t topicLength = mqtt::leadingWord(m.body);
        if (2 + topicLength > m.body.size())
            return;
        raise(events.publish, decodeUtf8(m.body.substr(2, topicLength)), decodeUtf8(m.body.substr(2 + topicLength)));
        break;
    }
    case mqtt::kSubAck: {
        const int id = mqtt::leadingWord(m.body);
        raise(events.subAck, id, m.body.size() >= 3 ? int(uint8_t(m.body[2])) : 0);
        break;
    }
    case mqtt::kUnsubAck:
        raise(events.unsubAck, int(mqtt::leadingWord(m.body)), 0);
        break;
    case mqtt::kPingResp:
        raise(events.pingResp);
        break;
    default:
        break;
    }
}

// ---- reader thread --------------------------------------------------------

bool MqttClient::sleepFor(int ms)
{
    std::unique_lock<std::mutex> lock(waking_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void MqttClient::runOnMainThread(const std::function<void()>& work)
{
    struct Handoff {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        mainThread_.get(),
        [handoff, work] {
            try {
                work();
            } catch (const std::exception&) {
                // A malformed packet or a failing event: dropped with the packet.
            }
            std::lock_guard<std::mutex> lock(handoff->lock);
            handoff->finished = true;
            handoff->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(handoff->lock);
    while (!handoff->finished && !stopping_)
        handoff->done.wait_for(lock, std::chrono::milliseconds(50));
}

void MqttClient::readerLoop()
{
    while (!stopping_) {
        const int keepAlive = settings().keepAliveSeconds;
        if (!tcp_.connected() || idleTicks_ > keepAlive) {
            if (wantActive_ && link_ == Link::Up && linkBecomes(Link::Down))
                qCWarning(lcMqtt).noquote() << "connection to" << brokerAddress() << "lost; reconnecting";
            if (sleepFor(100) && wantActive_)
                activate(true, true);
            continue;
        }
        try {
            if (!readerPass())
                return;
        } catch (const std::exception&) {
            // A broken connection or a packet cut short: the packet is lost, the loop goes on.
        }
    }
}

// One pass with the connection up; false when the client is being destroyed.
bool MqttClient::readerPass()
{
    if (connAccepted_)
        flushPending();
    if (tcp_.waitForInput(1)) {
        idleTicks_ = -1;
        const mqtt::Message message = readPacket();
        runOnMainThread([this, message] { dispatchPacket(message); });
        return true;
    }
    if (!sleepFor(500) || !sleepFor(500))
        return false;
    if (tcp_.connected())
        ping();
    return true;
}
