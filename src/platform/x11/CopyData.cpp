/*
 * Hands a block of bytes from one X client to a window of another and gets a number back. The
 * sender opens its own display connection and finds the target top-level window by class and UTF-8
 * title. It stores the bytes in a property on a small window of its own, sends a client message
 * naming that window, property and length, and waits a bounded time for the reply. On the
 * receiving side a Qt native event filter reads and deletes the property, gives the bytes to the
 * handler and sends the handler's result back. X errors are ignored throughout, as either window
 * may vanish.
 */
#include "platform/x11/CopyData.h"

#include "platform/x11/HostDisplay.h"

#include <QDeadlineTimer>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <poll.h>

namespace copy_data {

namespace {

constexpr int kClientSearchDepth = 2;  // a window manager's frame, and a wrapper inside it

// Returning 0 discards the error instead of letting Xlib's default handler end the process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// X errors (a window that went away meanwhile) are expected while it lives.
class IgnoredErrors {
public:
    explicit IgnoredErrors(Display* display) : display_(display), previous_(XSetErrorHandler(ignoreErrors)) {}
    ~IgnoredErrors()
    {
        // XSync makes the server report errors of the requests sent so far while the ignoring
        // handler is still installed.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

QByteArray utf8Title(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    // Asks for up to 4096 32-bit words (16384 bytes) of _NET_WM_NAME; the title counts only when
    // it really is 8-bit UTF8_STRING.
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8String, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        QByteArray title(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
        if (type == utf8String && format == 8)
            return title;
    }
    // Older toolkits set only WM_NAME, possibly as compound text.
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value)
        return {};
    QByteArray title;
    char** list = nullptr;
    int listCount = 0;
    // A result at or above Success (a positive result counts unconvertible characters) still gives
    // a usable list; only its first string is taken.
    if (Xutf8TextPropertyToTextList(display, &name, &list, &listCount) >= Success && list && listCount > 0)
        title = list[0];
    if (list)
        XFreeStringList(list);
    XFree(name.value);
    return title;
}

bool hasClass(Display* display, Window window, const QByteArray& windowClass)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    // The class must match exactly, case included, and a window without a class hint never
    // matches.
    const bool same = hint.res_class && windowClass == hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return same;
}

bool isWanted(Display* display, Window window, const QByteArray& windowClass, const QByteArray& title)
{
    return hasClass(display, window, windowClass) && utf8Title(display, window) == title;
}

// `window` itself or, when a window manager framed it, the client inside; topmost first.
Window findIn(Display* display, Window window, const QByteArray& windowClass, const QByteArray& title, int depth)
{
    if (isWanted(display, window, windowClass, title))
        return window;
    if (depth == 0)
        return None;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    Window found = None;
    // XQueryTree lists children bottom to top, so counting down visits the topmost first, and the
    // first match wins.
    for (unsigned int i = count; i-- > 0 && found == None;)
        found = findIn(display, children[i], windowClass, title, depth - 1);
    if (children)
        XFree(children);
    return found;
}

Window findTopLevel(Display* display, const QByteArray& windowClass, const QByteArray& title)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = count; i-- > 0 && found == None;)
        found = findIn(display, children[i], windowClass, title, kClientSearchDepth);
    if (children)
        XFree(children);
    return found;
}

void putBytes(Display* display, Window window, Atom property, const QByteArray& bytes)
{
    // Large blocks go in pieces the server accepts in one request.
    const long piece = std::max<long>(1024, XMaxRequestSize(display) * 4 - 64);
    // Replacing with nothing first empties the property, so the appends start from zero and an
    // empty block still leaves a typed property for the receiver to find.
    XChangeProperty(display, window, property, property, 8, PropModeReplace, nullptr, 0);
    for (qsizetype offset = 0; offset < bytes.size(); offset += piece) {
        const int length = static_cast<int>(std::min<qsizetype>(piece, bytes.size() - offset));
        XChangeProperty(display, window, property, property, 8, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(bytes.constData() + offset), length);
    }
}

bool waitForReply(Display* display, Window window, Atom replyType, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    XFlush(display);
    for (;;) {
        XEvent event{};
        while (XCheckTypedWindowEvent(display, window, ClientMessage, &event)) {
            if (event.xclient.message_type == replyType)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        // Moves whatever arrived into Xlib's queue, where the next XCheckTypedWindowEvent can find
        // it.
        XEventsQueued(display, QueuedAfterReading);
    }
}

using DisplayConnection = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

}  // namespace

bool sendToWindow(const QByteArray& windowClass, const QString& title, const QByteArray& bytes,
                  std::chrono::milliseconds replyLimit)
{
    // A connection of its own, to the display the host's windows are on: the
    // answer is read here while Qt's connection goes on as usual.
    Display* shown = x11_display::hostDisplay();
    // DisplayString names the host's display so the second connection reaches the same server;
    // without a host display, XOpenDisplay falls back to DISPLAY.
    DisplayConnection display(XOpenDisplay(shown ? DisplayString(shown) : nullptr), &XCloseDisplay);
    if (!display)
        return false;
    const IgnoredErrors ignored(display.get());
    const Window target = findTopLevel(display.get(), windowClass, title.toUtf8());
    if (target == None)
        return false;

    // An unmapped 1x1 window of this connection holds the bytes and receives the reply.
    const Window own = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display.get(), kDataProperty, False);
    const Atom replyType = XInternAtom(display.get(), kReplyType, False);
    putBytes(display.get(), own, property, bytes);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display.get(), kMessageType, False);
    event.xclient.format = 32;
    // l[0] to l[2] carry the window, property and byte count that takeBytes reads; l[3] is the
    // code passed to the handler, 0 here.
    event.xclient.data.l[0] = static_cast<long>(own);
    event.xclient.data.l[1] = static_cast<long>(property);
    event.xclient.data.l[2] = static_cast<long>(bytes.size());
    event.xclient.data.l[3] = 0;
    XSendEvent(display.get(), target, False, NoEventMask, &event);
    // Once the message went out, true is returned whether or not an answer came within replyLimit.
    waitForReply(display.get(), own, replyType, replyLimit);
    // Destroying the window removes its property too, so a late receiver finds nothing and
    // takeBytes gives nothing.
    XDestroyWindow(display.get(), own);
    return true;
}

namespace {

// Nothing when the sender gave up and took its window away meanwhile.
std::optional<QByteArray> takeBytes(Display* display, Window owner, Atom property, long length)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is in bytes, but XGetWindowProperty counts 32-bit words, so it rounds up: 10
    // bytes ask for 3 words.
    const long words = (std::max<long>(length, 0) + 3) / 4;
    // Deleting on read (True) clears the sender's window once the whole property is taken; type
    // None means the property is gone.
    if (XGetWindowProperty(display, owner, property, 0, words, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        type == None)
        return std::nullopt;
    QByteArray bytes;
    if (data && format == 8)
        bytes = QByteArray(reinterpret_cast<const char*>(data),
                           static_cast<qsizetype>(std::min<unsigned long>(count, length)));
    if (data)
        XFree(data);
    return bytes;
}

}  // namespace

Receiver::Receiver(unsigned long window, Handler handler) : window_(window), handler_(std::move(handler))
{
    // Without a host display the atoms stay 0, and the filter then ignores every event.
    if (Display* display = x11_display::hostDisplay()) {
        messageType_ = static_cast<uint32_t>(XInternAtom(display, kMessageType, False));
        replyType_ = static_cast<uint32_t>(XInternAtom(display, kReplyType, False));
    }
}

bool Receiver::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message || messageType_ == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent with XSendEvent; it is masked off so those messages still
    // match.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* clientMessage = static_cast<const xcb_client_message_event_t*>(message);
    if (clientMessage->window != window_ || clientMessage->type != messageType_ || clientMessage->format != 32)
        return false;

    Display* display = x11_display::hostDisplay();
    const Window sender = clientMessage->data.data32[0];
    const IgnoredErrors ignored(display);
    const std::optional<QByteArray> bytes = takeBytes(display, sender, clientMessage->data.data32[1],
                                                      static_cast<long>(clientMessage->data.data32[2]));
    // A sender that already gave up gets no reply, but the event still counts as handled.
    if (!bytes)
        return true;
    const long result = handler_(*bytes, static_cast<long>(clientMessage->data.data32[3]));

    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = sender;
    reply.xclient.message_type = replyType_;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(window_);
    // The reply names the receiving window in l[0] and carries the handler's result in l[1].
    reply.xclient.data.l[1] = result;
    XSendEvent(display, sender, False, NoEventMask, &reply);
    XFlush(display);
    return true;
}

}  // namespace copy_data
