#pragma once
// The page's MQTT commands ("连接MQTT", "推送MQTT", "发送心跳MQTT", "订阅MQTT",
// "取消订阅MQTT") on the host's one MQTT client, and the five page functions
// the client's events call: MQTT_ConnAck, MQTT_SubAck, MQTT_UnSubAck,
// MQTT_Publish and MQTT_Ping. No command delivers a value.
//
// The calls of packets that arrived together go to the page as one script, in
// their order: a burst of messages costs one script, not one per message. In
// it each call stands alone, as in a script of its own: one that throws is
// reported as uncaught and the calls after it still run.

#include "commands/CommandFamily.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class MqttClient;
class ScriptBridge;
struct ConsoleMessage;

class MqttCommands : public CommandFamily {
public:
    explicit MqttCommands(ScriptBridge& bridge);
    ~MqttCommands() override;

    void registerConsoleCommands(ConsoleChannel& console) override;
    // The client exists from start-up until the close sequence ends it.
    void startUp() override;
    void closing() override;

    // Throws when "Port" is not an integer, after the names are set.
    void connectMqtt(const ConsoleMessage& message);
    MqttClient* client() { return client_.get(); }

private:
    void attachEvents();
    void queueCall(const QString& call);
    void runQueuedCalls();

    ScriptBridge& bridge_;
    std::unique_ptr<MqttClient> client_;
    QStringList queuedCalls_;
};
