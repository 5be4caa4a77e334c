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
        if (!(b & 0x80) && i + 1 != bytes.size())
            throw PacketError("remaining length ends early");
    }
    if (uint8_t(bytes.back()) & 0x80)
        throw PacketError("remaining length longer than four bytes");
    return value;
}

std::string lengthPrefixed(std::string_view bytes)
{
    return word(uint16_t(bytes.size())) + std::string(bytes);
}

std::string connectPacket(const ConnectFields& f)
{
    std::string rest = lengthPrefixed("MQTT");
    rest += char(4);                                // protocol level
    rest += char(f.cleanSession ? 0xC2 : 0xC0);     // user name and password flags always on
    rest += char(0);
    rest += char(f.keepAliveSeconds & 0xFF);
    rest += lengthPrefixed(f.clientId) + lengthPrefixed(f.user) + lengthPrefixed(f.password);
    return packet(0x10, rest);
}

std::string publishPacket(std::string_view topic, std::string_view payload)
{
    return packet(0x30, lengthPrefixed(topic) + std::string(payload));
}

std::string subscribePacket(uint16_t packetId, std::string_view topic)
{
    return packet(0x82, word(packetId) + lengthPrefixed(topic) + char(0));
}

std::string unsubscribePacket(uint16_t packetId, std::string_view topic)
{
    return packet(0xA2, word(packetId) + lengthPrefixed(topic));
}

std::string pingPacket() { return std::string{char(0xC0), char(0)}; }

Message readMessage(const std::function<std::string(size_t count)>& readExact)
{
    Message m;
    m.header = uint8_t(readExact(1).at(0));
    do
        m.remainingLength += readExact(1).at(0);
    while ((uint8_t(m.remainingLength.back()) & 0x80) && m.remainingLength.size() < 4);
    const uint32_t length = decodeRemainingLength(m.remainingLength);
    if (length > 0)
        m.body = readExact(length);
    return m;
}

uint16_t leadingWord(std::string_view body)
{
    if (body.size() < 2)
        throw PacketError("UTF-8 Length Bytes preceeding the text must be 2 Bytes in Legnth");
    return uint16_t((uint8_t(body[0]) << 8) | uint8_t(body[1]));
}

}  // namespace mqtt
