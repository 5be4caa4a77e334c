/*
 * Moves another program's X window into and out of a host window over Qt's XCB connection, using
 * checked requests so that a window gone in between shows up as a failed call. Embed reparents the
 * window at the spot it already occupies on screen and adds it to the save-set. moveTo and Fill
 * then place and size it inside the parent. HandBack reparents it to the root at its current
 * screen spot and takes it out of the save-set. screenPlacement gives both reparenting steps the
 * outer corner they need.
 */
#include "platform/x11/WindowEmbedding.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace x11_embedding {

namespace {

// An outer corner in root coordinates, the position that reparenting takes.
struct Placement {
    int16_t x, y;  // the outer top left corner on the screen
};

// Where the window stands on the screen, its border included.
std::optional<Placement> screenPlacement(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    // Translating the window's own origin to the root gives its inside top-left corner on screen.
    // The geometry reply alone gives coordinates relative to the current parent only.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> onScreen(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, x11_connection::root(c), 0, 0),
                                        nullptr),
        &std::free);
    if (!onScreen)
        return std::nullopt;
    // Reparent positions name the outer corner, so the border is subtracted. For example, an
    // inside corner at 105, 205 with a 5-pixel border gives 100, 200.
    return Placement{static_cast<int16_t>(onScreen->dst_x - geometry->border_width),
                     static_cast<int16_t>(onScreen->dst_y - geometry->border_width)};
}

// Waits for the server's answer to a checked request. Any error is freed here, and only whether
// one came back is returned.
bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return !error;
}

}  // namespace

bool Embed(unsigned long window, unsigned long parent)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || window == 0 || parent == 0)
        return false;
    const auto w = static_cast<xcb_window_t>(window);
    // The screen position is read before reparenting and then used as-is as the position inside
    // the parent.
    const std::optional<Placement> placement = screenPlacement(c, w);
    if (!placement)
        return false;
    // The server unmaps and maps again a shown window it reparents.
    if (!succeeded(c, xcb_reparent_window_checked(c, w, static_cast<xcb_window_t>(parent), placement->x, placement->y)))
        return false;
    // The window enters the save-set only after the reparent has succeeded. If this step fails,
    // Embed returns false with the window already inside the parent.
    return succeeded(c, xcb_change_save_set_checked(c, XCB_SET_MODE_INSERT, w));
}

void moveTo(unsigned long window, int x, int y)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || window == 0)
        return;
    const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    // The outcome is not used, but the check still waits for the server, so the move has been
    // handled when moveTo returns.
    succeeded(c, xcb_configure_window_checked(c, static_cast<xcb_window_t>(window),
                                              XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values));
}

void Fill(unsigned long window, unsigned long area)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || window == 0 || area == 0)
        return;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(area)), nullptr), &std::free);
    if (!size)
        return;
    const auto w = static_cast<xcb_window_t>(window);
    // Configure values must follow the order of the mask bits: x, y, width, height.
    const uint32_t values[] = {0, 0, size->width, size->height};
    if (!succeeded(c, xcb_configure_window_checked(c, w,
                                                   XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                       XCB_CONFIG_WINDOW_HEIGHT,
                                                   values)))
        return;
    // Exposes the whole window, so the program draws it anew.
    succeeded(c, xcb_clear_area_checked(c, 1, w, 0, 0, 0, 0));
}

void HandBack(unsigned long window, unsigned long parent)
{
    xcb_connection_t* c = x11_connection::host();
    if (!c || window == 0 || parent == 0)
        return;
    const auto w = static_cast<xcb_window_t>(window);
    // A gone window gives parent 0, and a window the program moved elsewhere has another parent,
    // so in both cases nothing is done.
    if (x11_connection::parentOf(c, w) != static_cast<xcb_window_t>(parent))
        return;
    const std::optional<Placement> placement = screenPlacement(c, w);
    if (!placement)
        return;
    // The save-set entry is removed whether or not the reparent to the root succeeded.
    succeeded(c, xcb_reparent_window_checked(c, w, x11_connection::root(c), placement->x, placement->y));
    succeeded(c, xcb_change_save_set_checked(c, XCB_SET_MODE_DELETE, w));
}

}  // namespace x11_embedding
