/*
 * Opens URLs through Qt's desktop services and uses the X11 connection behind the Qt application
 * to read and set the active window. Both window calls fetch the root window and the
 * _NET_ACTIVE_WINDOW atom through x11Root(), and they do nothing when it gives none.
 */
#include "platform/DesktopWorkspace.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb replies are allocated with malloc, so the unique_ptr releases them with free().
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct X11Root {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
};

// Fetched anew on each call: the connection, the first screen's root and the atom, whose request
// waits for the server's reply.
std::optional<X11Root> x11Root() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return std::nullopt;
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    // only_if_exists 0 creates the atom if the server lacks it; sizeof name - 1 leaves out the
    // terminating nul.
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr));
    if (!atom)
        return std::nullopt;
    return X11Root{connection, screens.data->root, atom->atom};
}

} // namespace

bool DesktopWorkspace::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

std::optional<ApplicationHandle> DesktopWorkspace::frontmostApplication() {
    const std::optional<X11Root> x11 = x11Root();
    if (!x11)
        return std::nullopt;
    // Reads one 32-bit unit at offset 0 of the root window's _NET_ACTIVE_WINDOW property.
    XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        x11->connection,
        xcb_get_property(x11->connection, 0, x11->root, x11->activeWindow, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // A missing, mistyped or short property, or the None window, means there is no frontmost
    // application.
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32 ||
        xcb_get_property_value_length(property.get()) < int(sizeof(xcb_window_t)))
        return std::nullopt;
    const xcb_window_t window =
        *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    if (window == XCB_NONE)
        return std::nullopt;
    return ApplicationHandle{window};
}

void DesktopWorkspace::activate(const ApplicationHandle& application) {
    const std::optional<X11Root> x11 = x11Root();
    if (!x11 || application.id == XCB_NONE)
        return;
    // The request a pager sends: window managers honour it over focus-stealing prevention.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(application.id);
    event.type = x11->activeWindow;
    event.data.data32[0] = 2; // source: pager
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window with both substructure masks, so the window manager listening there
    // receives it.
    xcb_send_event(x11->connection, 0, x11->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Flushes so the request reaches the server now instead of waiting in the output buffer.
    xcb_flush(x11->connection);
}
