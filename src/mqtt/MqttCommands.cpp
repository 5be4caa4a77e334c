/*
 * Turns the page's console commands into calls on one MQTT client, and the client's events into
 * calls of page functions. startUp creates the client and closing destroys it; while it is absent
 * every command does nothing. connectMqtt makes the client inactive, rewrites its settings,
 * attaches the event handlers and makes it active again. The event handlers only queue a call
 * text. When the client reports that a batch of packets has been dispatched, the queue goes to the
 * page as one script and is emptied.
 */
#include "mqtt/MqttCommands.h"

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/ScriptEscape.h"
#include "mqtt/MqttClient.h"

MqttCommands::MqttCommands(ScriptBridge& bridge) : bridge_(bridge) {}

MqttCommands::~MqttCommands() = default;

void MqttCommands::startUp() { client_ = std::make_unique<MqttClient>(); }

void MqttCommands::closing() { client_.reset(); }

void MqttCommands::registerConsoleCommands(ConsoleChannel& console)
{
    console.setHandler("连接MQTT", [this](const ConsoleMessage& m) { connectMqtt(m); });
    console.setHandler("推送MQTT", [this](const ConsoleMessage& m) {
        // The topic comes from "ClientID": pages publish to a till's own topic.
        if (client_)
            client_->publish(m.value("ClientID"), codec::ansiToUtf16(m.value("Body")));
    });
    console.setHandler("发送心跳MQTT", [this](const ConsoleMessage&) {
        if (client_)
            client_->ping();
    });
    console.setHandler("订阅MQTT", [this](const ConsoleMessage& m) {
        if (client_)
            client_->subscribe(m.value("Topic"));
    });
    console.setHandler("取消订阅MQTT", [this](const ConsoleMessage& m) {
        if (client_)
            client_->unsubscribe(m.value("Topic"));
    });
}

void MqttCommands::connectMqtt(const ConsoleMessage& message)
{
    if (!client_)
        return;
    // The client stays inactive while its settings are replaced and is made active only at the
    // end. If the port does not parse, the client is left inactive with the new client ID, host
    // and session flag already stored.
    client_->setActive(false);
    MqttClient::Settings s = client_->settings();
    s.cleanSession = message.value("CleanSession") == "1";
    s.clientId = message.value("ClientID");
    s.host = message.value("Host");
    client_->setSettings(s);
    int port = 0;
    if (!ansi::parseDecimal(message.value("Port"), port))
        throw std::invalid_argument("Port is not an integer");
    s.port = port;
    s.user = message.value("User");
    s.password = message.value("Pwd");
    // CONNECT carries the keep-alive in two bytes: a longer one is no keep-alive the broker could be told.
    if (!ansi::parseDecimal(message.value("keepAliveInterval"), s.keepAliveSeconds) || s.keepAliveSeconds < 0 ||
        s.keepAliveSeconds > mqtt::kMaxKeepAliveSeconds)
        s.keepAliveSeconds = 60;
    // By here the keep-alive is between 0 and 65535: for example "70000", "-5" or "abc" has become
    // 60.
    client_->setSettings(s);
    // The handlers are set again on every connect and replace the previous ones, so repeated
    // connects never stack them.
    attachEvents();
    client_->setActive(true);
}

void MqttCommands::attachEvents()
{
    MqttClient::Events& e = client_->events;
    e.connAck = [this](const QString& text) { queueCall("MQTT_ConnAck('" + text + "')"); };
    e.subAck = [this](int id, int qos) { queueCall(QStringLiteral("MQTT_SubAck(%1,%2)").arg(id).arg(qos)); };
    e.unsubAck = [this](int id, int qos) { queueCall(QStringLiteral("MQTT_UnSubAck(%1,%2)").arg(id).arg(qos)); };
    e.publish = [this](const QString& topic, const QString& payload) {
        queueCall("MQTT_Publish('" + script_escape::forAnyLiteral(topic) + "','" +
                  script_escape::forAnyLiteral(payload) + "')");
    };
    e.pingResp = [this] { queueCall(QStringLiteral("MQTT_Ping()")); };
    // Flushing only when the packets have been dispatched, not once per event, is what turns a
    // burst into one script.
    e.packetsDispatched = [this] { runQueuedCalls(); };
}

void MqttCommands::queueCall(const QString& call) { queuedCalls_ << call; }

void MqttCommands::runQueuedCalls()
{
    if (queuedCalls_.isEmpty())
        return;
    QString script;
    // A lone call runs bare, because it already stands in a script of its own.
    if (queuedCalls_.size() == 1) {
        script = queuedCalls_.front();
    } else {
        // reportError hands an exception to the page's error handlers and the
        // console as an uncaught one would go, and lets the next call run.
        qsizetype length = 0;
        // Each call reserves its own size plus 32, which covers the 29 characters of the try/catch
        // wrapper. Two calls of 10 characters reserve 84 for a script of 78.
        for (const QString& call : queuedCalls_)
            length += call.size() + 32;
        script.reserve(length);
        for (const QString& call : queuedCalls_)
            script += QLatin1String("try{") + call + QLatin1String("}catch(e){reportError(e)}");
    }
    // The queue is emptied before the script runs, so calls queued later form a new batch and none
    // is sent twice.
    queuedCalls_.clear();
    // The joined script is converted from UTF-16 to code-page text for the bridge.
    bridge_.runScript(codec::utf16ToAnsi(script));
}
