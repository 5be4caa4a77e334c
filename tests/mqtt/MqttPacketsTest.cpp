// The packets the client sends, byte for byte, and the remaining-length code.

#include "mqtt/MqttPackets.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

std::string hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex(' ').toUpper().toStdString(); }

}  // namespace

TEST(MqttPackets, AreWrittenByteForByte)
{
    const struct {
        const char* what;
        std::string packet;
        std::string expected;
    } cases[] = {
        {"CONNECT with every default", mqtt::connectPacket({"ShowTestID", "", "", 60, true}),
         "10 1A 00 04 4D 51 54 54 04 C2 00 3C 00 0A 53 68 6F 77 54 65 73 74 49 44 00 00 00 00"},
        {"CONNECT keeps only the keep-alive's low byte", mqtt::connectPacket({"c", "", "", 300, true}),
         "10 11 00 04 4D 51 54 54 04 C2 00 2C 00 01 63 00 00 00 00"},
        {"CONNECT without a clean session, with a name and password", mqtt::connectPacket({"c", "u", "p", 60, false}),
         "10 13 00 04 4D 51 54 54 04 C0 00 3C 00 01 63 00 01 75 00 01 70"},
        {"PUBLISH \"hi\" (with its zero byte) to \"a\"", mqtt::publishPacket("a", std::string("hi\0", 3)),
         "30 06 00 01 61 68 69 00"},
        {"PUBLISH of an empty payload", mqtt::publishPacket("a", ""), "30 03 00 01 61"},
        {"the first SUBSCRIBE", mqtt::subscribePacket(1, "a"), "82 06 00 01 00 01 61 00"},
        {"the UNSUBSCRIBE after it", mqtt::unsubscribePacket(2, "a"), "A2 05 00 02 00 01 61"},
        {"PINGREQ", mqtt::pingPacket(), "C0 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.packet), c.expected) << c.what;
}

TEST(MqttPackets, RemainingLengthsRoundTrip)
{
    const struct {
        uint32_t length;
        const char* bytes;
    } cases[] = {{0, "00"}, {127, "7F"}, {128, "80 01"}, {321, "C1 02"}, {16383, "FF 7F"}, {268435455, "FF FF FF 7F"}};
    for (const auto& c : cases) {
        const std::string encoded = mqtt::encodeRemainingLength(c.length);
        EXPECT_EQ(hex(encoded), c.bytes) << c.length;
        EXPECT_EQ(mqtt::decodeRemainingLength(encoded), c.length) << c.length;
    }
    EXPECT_EQ(hex(mqtt::publishPacket("a", std::string(318, 'x')).substr(0, 3)), "30 C1 02");
}

TEST(MqttPackets, MalformedRemainingLengthsAreRefused)
{
    for (const char* bytes : {"", "\x80", "\xFF\xFF\xFF\xFF", "\x80\x80\x80\x80\x01"})
        EXPECT_THROW(mqtt::decodeRemainingLength(bytes), mqtt::PacketError) << hex(bytes);
}
