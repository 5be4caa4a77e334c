#include "platform/x11/WindowMessages.h"

#include "platform/x11/HostDisplay.h"

#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace x11_messages {
namespace {

using x11_display::hostDisplay;

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool postCloseRequest(unsigned long window)
{
    Display* display = hostDisplay();
    if (!display || window == 0)
        return false;
    // The window may be gone already; that is no failure of the host's.
    XSync(display, False);
    auto* previous = XSetErrorHandler(ignoreErrors);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool takesCloseRequests = false;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            takesCloseRequests = takesCloseRequests || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    if (takesCloseRequests) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // Flushed now: the caller may end the process right after.
    XSync(display, False);
    XSetErrorHandler(previous);
    return takesCloseRequests;
}

}  // namespace x11_messages

bool ClientMessageFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* clientMessage = static_cast<const xcb_client_message_event_t*>(message);
    if (clientMessage->window != window_() || !handler_(clientMessage->type))
        return false;
    if (result)
        *result = 0;
    return true;
}
