#include "platform/x11/WindowMessages.h"

#include "platform/x11/ProcessWindows.h"
#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>
#include <string_view>

namespace x11_messages {

namespace {

xcb_client_message_event_t clientMessage(xcb_window_t window, xcb_atom_t type, uint32_t first, uint32_t second)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    return event;
}

// An empty mask hands the event to the program that made the window, whatever it listens to.
void send(xcb_connection_t* c, const xcb_client_message_event_t& event)
{
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
}

}  // namespace

bool postCloseRequest(unsigned long window)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || window == 0)
        return false;
    const auto w = static_cast<xcb_window_t>(window);
    const xcb_atom_t protocols = x11_connection::atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = x11_connection::atom(c, "WM_DELETE_WINDOW");
    const auto taken = x11_connection::property32(c, w, protocols, XCB_ATOM_ATOM);
    if (!taken || std::find(taken->begin(), taken->end(), deleteWindow) == taken->end())
        return false;
    send(c, clientMessage(w, protocols, deleteWindow, XCB_CURRENT_TIME));
    // Flushed now: the caller may end the process right after.
    x11_connection::sync(c);
    return true;
}

namespace {

// Prefixes of the names the window manager, the ICCCM and EWMH conventions,
// embedding, drag and drop and the toolkits send client messages under.
constexpr std::string_view kReservedPrefixes[] = {"WM_",   "_NET_", "_XEMBED",    "Xdnd",     "_MOTIF_",     "_QT_",
                                                  "_GTK_", "_KDE_", "_XSETTINGS", "_COMPIZ_", "_ICC_PROFILE"};
// Selection names and targets of the ICCCM that are not core atoms.
constexpr std::string_view kReservedNames[] = {
    "CLIPBOARD",     "MANAGER",       "TARGETS",      "MULTIPLE",         "TIMESTAMP",
    "SAVE_TARGETS",  "INCR",          "TEXT",         "UTF8_STRING",      "DELETE",
    "ATOM_PAIR",     "COMPOUND_TEXT", "SM_CLIENT_ID", "INSERT_SELECTION", "INSERT_PROPERTY",
    "CLIENT_WINDOW", "VERSION"};

bool isReservedName(std::string_view name)
{
    for (const std::string_view prefix : kReservedPrefixes)
        if (name.substr(0, prefix.size()) == prefix)
            return true;
    return std::find(std::begin(kReservedNames), std::end(kReservedNames), name) != std::end(kReservedNames);
}

}  // namespace

// A type the display already gives a meaning to would make the main window
// swallow what the window manager sends under it (close requests, pings),
// so such a name is refused like one the server refuses.
uint32_t RegisterMessage(const std::string& name)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || name.empty() || isReservedName(name))
        return 0;
    const xcb_atom_t type = x11_connection::atom(c, name.c_str());
    // The core protocol's own atoms (PRIMARY, STRING, WM_NAME...) come first, numbered up to WM_TRANSIENT_FOR.
    return type > XCB_ATOM_WM_TRANSIENT_FOR ? type : 0;
}

void Broadcast(uint32_t type, unsigned long sender, unsigned long skipped)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c)
        return;
    for (const unsigned long window : x11_windows::TopLevelWindows()) {
        if (window != skipped)
            send(c, clientMessage(static_cast<xcb_window_t>(window), type, static_cast<uint32_t>(sender), 0));
    }
    x11_connection::sync(c);
}

}  // namespace x11_messages

ClientMessageFilter::ClientMessageFilter(std::function<unsigned long()> window, Handler handler)
    : window_(std::move(window)), handler_(std::move(handler))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

ClientMessageFilter::~ClientMessageFilter()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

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
