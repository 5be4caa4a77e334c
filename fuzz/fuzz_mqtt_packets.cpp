// Bytes from an MQTT broker: packets read one after the other off the input
// and each handed to the client's dispatch, with events that build the page's
// scripts as the host does.

#include "common/ScriptEscape.h"
#include "mqtt/MqttClient.h"
#include "mqtt/MqttPackets.h"

#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MqttClient client;  // never connected: dispatch is all that runs
    static QString script;
    client.events.connAck = [](const QString& text) { script = "MQTT_ConnAck('" + text + "')"; };
    client.events.publish = [](const QString& topic, const QString& payload) {
        script = "MQTT_Publish('" + script_escape::forAnyLiteral(topic) + "','" +
                 script_escape::forAnyLiteral(payload) + "')";
    };
    client.events.subAck = [](int id, int qos) { script = QString::number(id + qos); };
    client.events.unsubAck = client.events.subAck;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t offset = 0;
    const auto readExact = [&](size_t count) {
        if (count > input.size() - offset)
            throw std::runtime_error("input ends");
        offset += count;
        return input.substr(offset - count, count);
    };
    while (offset < input.size()) {
        try {
            client.dispatchPacket(mqtt::readMessage(readExact));
        } catch (const std::exception&) {
            // A malformed packet is dropped, as the reader drops it.
        }
    }
    return 0;
}
