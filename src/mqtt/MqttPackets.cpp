/*
 * Builds and parses MQTT packets as raw byte strings. An outgoing packet is its fixed-header byte,
 * then the remaining length as a variable-length integer, then the rest. nextMessage reverses this
 * on a receive buffer, checking the body limit before keeping any bytes.
 */
#include "mqtt/MqttPackets.h"

namespace mqtt {

namespace {

std::string packet(uint8_t header, const std::string& rest)
{
    return std::string(1, char(header)) + encodeRemainingLength(rest.size()) + rest;
}

std::string word(uint16_t value) { return {char(value >> 8), char(value & 0xFF)}; }

}  // namespace

std::string encodeRemainingLength(uint64_t length)
{
    std::string bytes;
    do {
        // Example: 321 gives 65 with the continuation bit (0xC1), then 2 (0x02); 0 gives the
        // single byte 0x00.
        uint8_t digit = length % 128;
        length /= 128;
        if (length > 0)
            digit |= 0x80;
        bytes += char(digit);
    } while (length > 0);
    return bytes;
}

uint32_t decodeRemainingLength(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > 4)
        throw PacketError("remaining length of " + std::to_string(bytes.size()) + " bytes");
    uint32_t value = 0;
    uint32_t multiplier = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        value += (b & 0x7F) * multiplier;
        multiplier *= 128;
        // Every byte but the last must carry the continuation bit. A clear bit earlier means bytes
        // follow the number's end.
        if (!(b & 0x80) && i + 1 != bytes.size())
            throw PacketError("remaining length ends early");
    }
    // Four bytes whose last one still continues would need a fifth.
    if (uint8_t(bytes.back()) & 0x80)
        throw PacketError("remaining length longer than four bytes");
    return value;
}

std::string lengthPrefixed(std::string_view bytes) { return word(uint16_t(bytes.size())) + std::string(bytes); }

std::string connectPacket(const ConnectFields& f)
{
    std::string rest = lengthPrefixed("MQTT");
    rest += char(4);                             // protocol level
    // 0xC0 sets the user-name and password flags; 0x02 adds clean session.
    rest += char(f.cleanSession ? 0xC2 : 0xC0);  // user name and password flags always on
    rest += word(uint16_t(f.keepAliveSeconds));
    rest += lengthPrefixed(f.clientId) + lengthPrefixed(f.user) + lengthPrefixed(f.password);
    return packet(0x10, rest);
}

std::string publishPacket(std::string_view topic, std::string_view payload)
{
    return packet(0x30, lengthPrefixed(topic) + std::string(payload));
}

std::string subscribePacket(uint16_t packetId, std::string_view topic)
{
    // 0x82 is SUBSCRIBE with the reserved flag bits MQTT requires; the trailing zero asks for QoS
    // 0.
    return packet(0x82, word(packetId) + lengthPrefixed(topic) + char(0));
}

std::string unsubscribePacket(uint16_t packetId, std::string_view topic)
{
    return packet(0xA2, word(packetId) + lengthPrefixed(topic));
}

std::string pingPacket() { return std::string{char(0xC0), char(0)}; }

std::optional<Message> nextMessage(std::string_view received, size_t& used)
{
    size_t lengthBytes = 1;
    // received[lengthBytes] is the latest length byte, and its top bit means another follows. The
    // loop also stops at the buffer's end, so a length cut off there reads as incomplete below.
    while (lengthBytes < 4 && lengthBytes < received.size() && (uint8_t(received[lengthBytes]) & 0x80))
        ++lengthBytes;
    if (received.size() < 1 + lengthBytes)
        return std::nullopt;
    Message m;
    m.remainingLength = std::string(received.substr(1, lengthBytes));
    const uint32_t length = decodeRemainingLength(m.remainingLength);
    // Checked before waiting for the body, so an oversized packet fails as soon as its length is
    // known.
    if (length > kMaxReceivedBody)
        throw PacketError("a packet of " + std::to_string(length) + " bytes, above the limit of " +
                          std::to_string(kMaxReceivedBody));
    if (received.size() < 1 + lengthBytes + length)
        return std::nullopt;
    m.header = uint8_t(received[0]);
    m.body = std::string(received.substr(1 + lengthBytes, length));
    // Example: 30 0A followed by ten body bytes gives lengthBytes 1, length 10 and used 12. When
    // nothing is returned, used is not touched.
    used = 1 + lengthBytes + length;
    return m;
}

uint16_t leadingWord(std::string_view body)
{
    if (body.size() < 2)
        throw PacketError("UTF-8 Length Bytes preceeding the text must be 2 Bytes in Legnth");
    return uint16_t((uint8_t(body[0]) << 8) | uint8_t(body[1]));
}

}  // namespace mqtt
