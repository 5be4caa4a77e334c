/*
 * Finds a process's top-level window on the X display through Qt's XCB connection. TopLevelWindows
 * lists the root's children front to back, and inside each one it looks up to a few levels deep
 * for the child that carries WM_STATE, which is the program window inside a window manager's
 * frame. FindProcessWindow and FindProcessChildWindow scan such a front-to-back list and take the
 * first window that belongs to the process and passes isProgramWindow. The owning process comes
 * from _NET_WM_PID, or else from the X-Resource client-id query. Each public call interns its
 * atoms again, so nothing is kept between calls.
 */
#include "platform/x11/ProcessWindows.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <xcb/res.h>

namespace x11_windows {

namespace {

using x11_connection::property32;

// The three atoms the lookups need, interned once per public call and passed down, so neither the
// recursion nor the per-window loop interns them again.
struct Atoms {
    xcb_atom_t wmState, wmProtocols, netWmPid;

    explicit Atoms(xcb_connection_t* c)
        : wmState(x11_connection::atom(c, "WM_STATE")),
          wmProtocols(x11_connection::atom(c, "WM_PROTOCOLS")),
          netWmPid(x11_connection::atom(c, "_NET_WM_PID"))
    {
    }
};

bool hasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    // Asks for zero bytes of any type, so only the reply's type is read. A missing property comes
    // back with type NONE, and a gone window gives no reply, so both count as absent.
    const auto cookie = xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

// A window manager's frame holds the program's window, which carries WM_STATE.
xcb_window_t programWindowIn(xcb_connection_t* c, const Atoms& atoms, xcb_window_t window, int depth = 0)
{
    // Past depth 3 the window is returned as it stands, which caps the number of queries made on a
    // deep frame tree.
    if (hasProperty(c, window, atoms.wmState) || depth > 3)
        return window;
    const std::vector<xcb_window_t> inside = x11_connection::children(c, window);
    // children() lists bottom to top, so reverse iteration tries the topmost child first.
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        const xcb_window_t found = programWindowIn(c, atoms, *it, depth + 1);
        // The recursion returns its own argument when nothing below it carries WM_STATE, so the
        // result is checked again, and only a real match ends the search.
        if (hasProperty(c, found, atoms.wmState))
            return found;
    }
    // With no match the outer window itself is returned, so each root child still yields exactly
    // one entry.
    return window;
}

// A shown window counts; an unmapped one only when it takes the window
// manager's messages, as a program's own window does and a helper does not.
bool isProgramWindow(xcb_connection_t* c, const Atoms& atoms, xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    // Override-redirect windows (menus, tooltips) and input-only windows never count. A gone
    // window gives no attributes and is refused as well.
    if (!attributes || attributes->override_redirect || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return false;
    return attributes->map_state != XCB_MAP_STATE_UNMAPPED || hasProperty(c, window, atoms.wmProtocols);
}

// The record the client-id query takes, named through the query itself.
template <typename Result, typename Connection, typename Count, typename Record>
Record queryRecord(Result (*)(Connection, Count, Record));
using ClientIdQuery = std::remove_cv_t<std::remove_pointer_t<decltype(queryRecord(&xcb_res_query_client_ids))>>;

pid_t clientProcessOf(xcb_connection_t* c, xcb_window_t window)
{
    // Asks for the local process id of the client that created `window`. The record type is taken
    // from the query's own signature.
    const ClientIdQuery wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    std::unique_ptr<xcb_res_query_client_ids_reply_t, decltype(&std::free)> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &wanted), nullptr), &std::free);
    if (!reply)
        return 0;
    // The reply may hold several ids. The first one with the pid mask and a length of at least 4
    // has its first 32-bit value read as the pid.
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        const auto& [id, length] = *it.data;
        if ((id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && length >= 4)
            return static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

pid_t processOf(xcb_connection_t* c, const Atoms& atoms, xcb_window_t window)
{
    // The program's own _NET_WM_PID comes first, and only its first value is used. The server-side
    // lookup runs only when that property is missing or empty.
    if (const auto pid = property32(c, window, atoms.netWmPid, XCB_ATOM_CARDINAL); pid && !pid->empty())
        return static_cast<pid_t>(pid->front());
    return clientProcessOf(c, window);
}

unsigned long firstWindowOf(xcb_connection_t* c, const Atoms& atoms, pid_t pid,
                            const std::vector<unsigned long>& frontToBack)
{
    for (const unsigned long window : frontToBack) {
        // A failed lookup yields pid 0, which never matches, because callers reject pids of 0 or
        // below.
        if (processOf(c, atoms, window) == pid && isProgramWindow(c, atoms, window))
            return window;
    }
    return 0;
}

}  // namespace

std::vector<unsigned long> TopLevelWindows()
{
    xcb_connection_t* c = x11_connection::host();
    if (!c)
        return {};
    const Atoms atoms(c);
    const std::vector<xcb_window_t> stacked = x11_connection::children(c, x11_connection::root(c));
    std::vector<unsigned long> windows;
    // Turns the server's bottom-to-top order into front to back. For example, root children A, B,
    // C with C on top give C, B, A, each replaced by the WM_STATE window found in it.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        windows.push_back(programWindowIn(c, atoms, *it));
    return windows;
}

unsigned long FindProcessWindow(pid_t pid)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || pid <= 0)
        return 0;
    return firstWindowOf(c, Atoms(c), pid, TopLevelWindows());
}

unsigned long FindProcessChildWindow(pid_t pid, unsigned long parent)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || pid <= 0 || parent == 0)
        return 0;
    const std::vector<xcb_window_t> stacked = x11_connection::children(c, static_cast<xcb_window_t>(parent));
    // Children of `parent` are only reversed into front-to-back order; they are not searched for
    // frames the way TopLevelWindows searches the root's children.
    return firstWindowOf(c, Atoms(c), pid, std::vector<unsigned long>(stacked.rbegin(), stacked.rend()));
}

}  // namespace x11_windows
