/*
 * Wraps the XCB requests shared by the X facilities. Each request is sent and its answer awaited
 * in place on Qt's connection, and every reply is freed through ReplyPtr. A missing reply, such as
 * for a gone window or a refused request, becomes NONE, an empty vector or nullopt instead of an
 * error.
 */
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11_connection {

namespace {

// XCB replies are malloc'd, so std::free is the deleter.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply) { return ReplyPtr<Reply>(reply, &std::free); }

}  // namespace

xcb_connection_t* host()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t* connection)
{
    // Only the first screen's root is used, whatever screen the windows are on.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // An only_if_exists flag of 0 makes the server create the atom when the name is new.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const auto reply = owned(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<std::vector<uint32_t>> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                                xcb_atom_t type)
{
    // The length is counted in 32-bit units, so at most 1024 values are read and any longer
    // property is cut short.
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    const auto reply = owned(xcb_get_property_reply(connection, cookie, nullptr));
    // When the requested type differs from the property's, the server returns the actual type with
    // no data, so the type test rejects it.
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is given in bytes, hence the division by 4 for 32-bit values.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(reply.get()));
}

xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->parent : xcb_window_t{XCB_WINDOW_NONE};
}

void sync(xcb_connection_t* connection)
{
    // A round trip: the server answers it only after handling every earlier request, so receiving
    // this reply is the wait.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace x11_connection
