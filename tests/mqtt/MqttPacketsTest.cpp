// The packets the client sends, byte for byte, and the remaining-length code.

#include "mqtt/MqttPackets.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Uppercase hex separated by spaces lets a mismatch be read byte by byte.
std::string hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ').toUpper().toStdString();
}

}  // namespace

// In the first case, 10 is CONNECT and 1A is the remaining length 26: ten bytes of protocol name,
// level, flags C2 and keep-alive 00 3C (60), twelve for the id, and four for an empty name and
// password. C2 sets the name, password and clean-session flags; C0 drops clean session.
TEST(MqttPackets, AreWrittenByteForByte)
{
    const struct {
        const char* what;
        std::string packet;
        std::string expected;
    } cases[] = {
        {"CONNECT with every default", mqtt::connectPacket({"ShowTestID", "", "", 60, true}),
         "10 1A 00 04 4D 51 54 54 04 C2 00 3C 00 0A 53 68 6F 77 54 65 73 74 49 44 00 00 00 00"},
        {"CONNECT carries the whole keep-alive", mqtt::connectPacket({"c", "", "", 300, true}),
         "10 11 00 04 4D 51 54 54 04 C2 01 2C 00 01 63 00 00 00 00"},
        {"CONNECT with the longest keep-alive", mqtt::connectPacket({"c", "", "", 65535, true}),
         "10 11 00 04 4D 51 54 54 04 C2 FF FF 00 01 63 00 00 00 00"},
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

// Each byte carries seven bits, low group first, with the high bit set when another byte follows:
// 321 = 2 * 128 + 65 gives C1 then 02, and 268435455 is the most that four bytes hold.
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
    // Two length bytes plus one topic byte plus 318 payload bytes give 321, so the header is 30 C1
    // 02.
    EXPECT_EQ(hex(mqtt::publishPacket("a", std::string(318, 'x')).substr(0, 3)), "30 C1 02");
}

TEST(MqttPackets, MalformedRemainingLengthsAreRefused)
{
    // These are, in turn, no bytes, a continuation with nothing after it, four bytes that all
    // continue, and a five-byte length.
    for (const char* bytes : {"", "\x80", "\xFF\xFF\xFF\xFF", "\x80\x80\x80\x80\x01"})
        EXPECT_THROW(mqtt::decodeRemainingLength(bytes), mqtt::PacketError) << hex(bytes);
}

TEST(MqttPackets, ReceivedPacketsAreTakenWholeAndOversizedOnesRefused)
{
    // D0 00 is a PINGRESP with an empty body.
    const std::string ping("\xD0\x00", 2);
    const std::string publish = mqtt::publishPacket("t", std::string(200, 'x'));
    const std::string both = ping + publish;
    size_t used = 0;
    // Every prefix shorter than the ping gives no message and no throw; from two bytes on, the
    // ping is whole.
    for (size_t cut = 0; cut < both.size(); ++cut) {
        const auto first = mqtt::nextMessage(std::string_view(both).substr(0, cut), used);
        EXPECT_EQ(first.has_value(), cut >= ping.size()) << "the first " << cut << " bytes";
    }
    ASSERT_TRUE(mqtt::nextMessage(both, used));
    EXPECT_EQ(used, ping.size());
    // The PUBLISH body is 203 bytes, so its length takes two bytes and the body starts after a
    // three-byte header.
    const auto second = mqtt::nextMessage(std::string_view(both).substr(used), used);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->header, 0x30);
    EXPECT_EQ(second->body, publish.substr(3));
    EXPECT_EQ(used, publish.size());

    // The limit itself is waited for; one byte more ends the stream, before its body has come.
    const std::string atLimit = "\x30" + mqtt::encodeRemainingLength(mqtt::kMaxReceivedBody);
    // At the limit the header alone is accepted, and the incomplete body gives no message.
    EXPECT_FALSE(mqtt::nextMessage(atLimit + std::string("\x00\x01t", 3), used));
    const std::string aboveLimit = "\x30" + mqtt::encodeRemainingLength(mqtt::kMaxReceivedBody + 1);
    // One byte over the limit is refused from the header alone, before any body arrives.
    EXPECT_THROW(mqtt::nextMessage(aboveLimit, used), mqtt::PacketError);
    EXPECT_THROW(mqtt::nextMessage("\x30\x80\x80\x80\x80\x01", used), mqtt::PacketError);
}
