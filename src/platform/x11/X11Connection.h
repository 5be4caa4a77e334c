#pragma once
// The host's own connection to the X display (the one Qt draws through), and
// the few reads every X facility of the host needs. Requests go through XCB,
// so a failure (a window gone in between) comes back to the caller instead of
// ending up as an error event in Qt's queue.

#include <cstdint>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace x11_connection {

// Qt's connection, or nullptr when the host runs without an X display.
xcb_connection_t* host();

// The root window of the display's first screen.
xcb_window_t root(xcb_connection_t* connection);

// The atom of a name, created when missing; 0 when the server refuses it.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// The 32-bit values of a window property of that type; nothing when the window
// has no such property or is gone.
std::optional<std::vector<uint32_t>> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                                xcb_atom_t type);

// The children of a window, bottom to top as the server stacks them; empty when it is gone.
std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window);

// The parent of a window; 0 when it is gone.
xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t window);

// Waits until the server has handled every request sent so far.
void sync(xcb_connection_t* connection);

}  // namespace x11_connection
