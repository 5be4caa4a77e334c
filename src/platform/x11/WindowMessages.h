#pragma once
// Messages between the host's main window and other windows of the X display:
// a polite close request to another program's window, registered message
// types shared by every program of the display, and client messages of one
// type that reach the main window.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <string>

namespace x11_messages {

// Asks a window to close (WM_DELETE_WINDOW), without waiting for it. False when
// there is no X display or the window does not take close requests.
bool postCloseRequest(unsigned long window);

// The message type for a name: the same number in every program of the
// display. 0 for an empty name, a name the X protocol, the window manager or
// the toolkits already use (WM_PROTOCOLS, _NET_WM_PING, CLIPBOARD...), or when
// the server refuses it. UTF-8.
uint32_t RegisterMessage(const std::string& name);

// Sends a client message of the type to every top-level window of the display
// but `skipped` (the sender's own, which handles it in place), with `sender`
// and 0 as its two parameters. Returns once the server has handed it to every
// program.
void Broadcast(uint32_t type, unsigned long sender, unsigned long skipped);

}  // namespace x11_messages

// Sees every client message addressed to one window before Qt does, while it
// lives. The handler gets the message's type (an atom) and returns true to
// swallow the message.
class ClientMessageFilter : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<bool(uint32_t messageType)>;

    ClientMessageFilter(std::function<unsigned long()> window, Handler handler);
    ~ClientMessageFilter() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<unsigned long()> window_;
    Handler handler_;
};
