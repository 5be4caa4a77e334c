#pragma once
// Messages between the host's main window and other windows of the X display:
// a polite close request to another program's window, and client messages of
// one registered type that reach the main window.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

namespace x11_messages {

// Asks a window to close (WM_DELETE_WINDOW), without waiting for it. False when
// there is no X display or the window does not take close requests.
bool postCloseRequest(unsigned long window);

}  // namespace x11_messages

// Sees every client message addressed to one window before Qt does. The handler
// gets the message's type (an atom) and returns true to swallow the message.
class ClientMessageFilter : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<bool(uint32_t messageType)>;

    ClientMessageFilter(std::function<unsigned long()> window, Handler handler)
        : window_(std::move(window)), handler_(std::move(handler))
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<unsigned long()> window_;
    Handler handler_;
};
