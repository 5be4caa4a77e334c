// Bytes from an MQTT broker: packets taken one after the other off the input
// and each handed to the client's dispatch, with events that build the page's
// scripts as the host does.

#include "common/ScriptEscape.h"
#include "mqtt/MqttClient.h"
#include "mqtt/MqttPackets.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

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
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t offset = 0;
    size_t used = 0;
    try {
        // As the link thread takes them: whole packets until the input ends
        // in the middle of one, or until a malformed or oversized one ends the connection.
        while (const std::optional<mqtt::Message> message = mqtt::nextMessage(input.substr(offset), used)) {
            offset += used;
            try {
                client.dispatchPacket(*message);
            } catch (const std::exception&) {
                // A packet its event cannot read is dropped, as the link thread drops it.
            }
        }
    } catch (const mqtt::PacketError&) {
        // The link thread closes the connection here; nothing after it is read.
    }
    return 0;
}
