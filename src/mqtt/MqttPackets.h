#pragma once
// MQTT 3.1.1 packets as the till's broker expects them, as byte strings. Texts
// come in already encoded (code-page names, UTF-8 payload); see MqttClient.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mqtt {

class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The variable-length integer: 7 bits a byte, least significant first.
std::string encodeRemainingLength(uint64_t length);
// From its bytes as received (one to four); throws PacketError for more, or for an unfinished one.
uint32_t decodeRemainingLength(std::string_view bytes);
// Two big-endian length bytes, then the bytes.
std::string lengthPrefixed(std::string_view bytes);

struct ConnectFields {
    std::string clientId, user, password;  // code page
    int keepAliveSeconds = 60;
    bool cleanSession = true;
};
// The longest keep-alive CONNECT can carry, in seconds.
constexpr int kMaxKeepAliveSeconds = 65535;
// Both name flags are always set; the keep-alive goes out whole, as two big-endian bytes.
std::string connectPacket(const ConnectFields& fields);
// QoS 0; the payload bytes exactly as given.
std::string publishPacket(std::string_view topic, std::string_view payload);
std::string subscribePacket(uint16_t packetId, std::string_view topic);
std::string unsubscribePacket(uint16_t packetId, std::string_view topic);
std::string pingPacket();

// A received packet: the fixed-header byte, the remaining-length bytes as
// they came, and the body (variable header and payload).
struct Message {
    uint8_t header = 0;
    std::string remainingLength;
    std::string body;
    int type() const { return header >> 4; }
};

enum PacketType { kConnAck = 2, kPublish = 3, kSubAck = 9, kUnsubAck = 11, kPingResp = 13 };

// The largest body a received packet may have; a longer one is refused before
// its bytes are kept, so a broker cannot make the till hold more than this.
constexpr uint32_t kMaxReceivedBody = 16 * 1024 * 1024;

// The first whole packet at the start of `received` (bytes as they came off
// the connection): the header byte, remaining-length bytes while the last one
// has its top bit set (four at the most), then the body; `used` is set to its
// size. Nothing while the packet is still incomplete. Throws PacketError for a
// malformed remaining length or a body above kMaxReceivedBody, after which the
// stream cannot be trusted.
std::optional<Message> nextMessage(std::string_view received, size_t& used);

// The two big-endian bytes at the start of a body; throws PacketError when the body is shorter.
uint16_t leadingWord(std::string_view body);

}  // namespace mqtt
