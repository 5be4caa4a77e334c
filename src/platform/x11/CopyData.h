#pragma once
// Copy-data messages between programs on one X display: a block of bytes for a
// top-level window found by its class and title, handed over in a window
// property and announced by a client message; the receiver answers when it
// has read the bytes.
//
// Wire form (README "Customer price display, scale and cash drawer" states it
// for driver writers):
//   1. The sender makes an unmapped window of its own and puts the bytes into
//      its property kDataProperty (type kDataProperty, format 8).
//   2. It sends the receiver's window a ClientMessage of type kMessageType,
//      format 32: l[0] the sender's window, l[1] the property's atom, l[2] the
//      byte count, l[3] an identifier (0; it carries no meaning here), l[4] 0.
//   3. The receiver reads the property from the sender's window (deleting it)
//      and answers with a ClientMessage of type kReplyType to the sender's
//      window: l[0] the receiver's window, l[1] its result (0 when it has none).
//   The sender waits for the answer for a bounded time, then removes its window.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace copy_data {

inline constexpr char kMessageType[] = "_TILL_COPYDATA";
inline constexpr char kReplyType[] = "_TILL_COPYDATA_DONE";
inline constexpr char kDataProperty[] = "_TILL_COPYDATA";

// Hands `bytes` to the first top-level window (topmost first) of class
// `windowClass` titled `title`, and waits up to `replyLimit` for its answer.
// True when such a window was found, answered or not; false when there is none
// or no X display.
bool sendToWindow(const QByteArray& windowClass, const QString& title, const QByteArray& bytes,
                  std::chrono::milliseconds replyLimit);

// The receiving side: takes the messages addressed to one window of this Qt
// program, hands their bytes to `handler` and answers the sender.
class Receiver : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<long(const QByteArray& bytes, long identifier)>;

    Receiver(unsigned long window, Handler handler);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    unsigned long window_;
    Handler handler_;
    uint32_t messageType_ = 0;
    uint32_t replyType_ = 0;
};

}  // namespace copy_data
