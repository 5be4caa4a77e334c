/*
 * Registers the MQTT command family: the five command names, each with a number, and a factory
 * that builds MqttCommands on the context's bridge.
 */
#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "mqtt/MqttCommands.h"

const FamilyEntry& mqttFamily()
{
    static const FamilyEntry entry{
        {{270, "连接MQTT"}, {280, "推送MQTT"}, {290, "发送心跳MQTT"}, {300, "订阅MQTT"}, {310, "取消订阅MQTT"}},
        {},
        {},
        [](const CommandContext& c) { return familiesOf(std::make_unique<MqttCommands>(c.bridge)); }};
    return entry;
}
