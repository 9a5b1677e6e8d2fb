/*
 * Asks the X server about windows through the test application's own xcb connection. Every
 * function returns an empty result or false when that application has no X11 connection. Each
 * query sends a request and blocks for its reply. The malloc'ed reply is owned by Reply, which
 * frees it with free(). Top-level windows are the root window's children, and they are told apart
 * by WM_CLASS parts, map state and names.
 */
#include "X11Windows.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc, so this deleter lets unique_ptr release them with free().
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The interface is null when the application runs on a platform plugin other than xcb.
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t* c) {
    // Only the first screen's root window is used.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // only_if_exists is 0, so the atom is created when it does not exist yet; a failed request
    // yields XCB_ATOM_NONE.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* c, WindowId window, xcb_atom_t name) {
    // Reads at most 1024 32-bit units (4 KiB) of any type, so longer values are cut off. An absent
    // property or a failed request gives an empty array.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// WM_CLASS holds the instance and the class, each ending in a zero byte.
QList<QByteArray> windowClass(xcb_connection_t* c, WindowId window) {
    // For example, "murrelow\0Murrelow\0" splits into "murrelow", "Murrelow" and "", so index 0 is
    // the instance and index 1 is the class.
    return property(c, window, XCB_ATOM_WM_CLASS).split('\0');
}

bool viewable(xcb_connection_t* c, WindowId window) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Viewable means the window and all of its ancestors are mapped; an unmapped window, or a
    // window under an unmapped parent, does not count.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QList<WindowId> children(xcb_connection_t* c, WindowId window) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    // The server lists children in stacking order, bottom first, which gives viewableWindows() its
    // bottom-to-top order.
    return QList<WindowId>(first, first + xcb_query_tree_children_length(tree.get()));
}

} // namespace

QList<WindowId> viewableWindows(const QString& instance) {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    QList<WindowId> found;
    for (const WindowId window : children(c, root(c))) {
        // value(0) yields an empty array for a window without WM_CLASS, instead of indexing past
        // the end.
        if (windowClass(c, window).value(0) == instance.toLatin1() && viewable(c, window))
            found.append(window);
    }
    return found;
}

std::optional<WindowId> topLevelNamed(const QString& name) {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    for (const WindowId window : children(c, root(c))) {
        // Each child costs one or two property round trips through windowName().
        if (windowName(window) == name)
            return window;
    }
    return std::nullopt;
}

// Depth first: each child is tested before its own subtree, so the first match in pre-order wins.
// The ancestor itself is never tested.
std::optional<WindowId> viewableDescendant(WindowId ancestor, const QString& wantedClass) {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    for (const WindowId child : children(c, ancestor)) {
        if (windowClass(c, child).value(1) == wantedClass.toLatin1() && viewable(c, child))
            return child;
        if (const std::optional<WindowId> inner = viewableDescendant(child, wantedClass))
            return inner;
    }
    return std::nullopt;
}

std::optional<QRect> windowGeometry(WindowId window) {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QString windowName(WindowId window) {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    const QByteArray name = property(c, window, atom(c, "_NET_WM_NAME"));
    // Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME when it is empty; both are decoded
    // as UTF-8.
    return QString::fromUtf8(name.isEmpty() ? property(c, window, XCB_ATOM_WM_NAME) : name);
}

bool closeWindow(WindowId window) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // Zero-initialised, so the unused data words and the sequence field are 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the window itself with an empty event mask, so only the client that created it
    // receives the message. The checked variant lets xcb_request_check report an error such as a
    // vanished window.
    const xcb_void_cookie_t sent = xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&message));
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, sent));
    // True only means the server accepted the event, not that the window has closed.
    return !error;
}
