/*
 * Finds another program's shown top-level windows on an X display and asks the window manager to
 * iconify them. iconify opens a private connection and interns the ICCCM atoms. For each screen it
 * walks down from the root through frames to the windows carrying WM_STATE. For those in normal
 * state it reads _NET_WM_PID and WM_CLASS, checks them with belongsToClient, and sends each match
 * a WM_CHANGE_STATE message. Property requests are all sent before their replies are read, so a
 * level of windows costs one wait rather than one per window.
 */
#include "platform/X11ClientWindows.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb allocates every reply with malloc and the caller must free it, so replies are held in
// unique_ptrs that call free.
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Closes the connection that iconify opens, on every return path.
struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// ICCCM window states.
constexpr quint32 normalState = 1;
constexpr quint32 iconicState = 3;
// A window manager's frame holds the client's window, at most this many levels down.
constexpr int frameDepth = 3;

// XCB_ATOM_NONE marks an atom that could not be interned.
struct Atoms {
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
};

// With only_if_exists set to 0, the server creates the atom if needed. A failed request yields
// NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// `length` is in 32-bit units: 2 reads up to 8 bytes, and 256 reads up to 1024.
xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type, uint32_t length) {
    return xcb_get_property(connection, 0, window, property, type, 0, length);
}

// The first 32-bit value of a property reply, if it has one.
std::optional<quint32> firstCardinal(xcb_connection_t* connection,
                                     xcb_get_property_cookie_t cookie) {
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    // The value length is in bytes, so fewer than 4 means there is no 32-bit item.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

QByteArray bytesOf(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    // WM_CLASS is an 8-bit STRING property, so any other format reads as empty.
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<xcb_window_t> childrenOf(xcb_connection_t* connection, xcb_window_t window) {
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// The client windows in normal state among `windows`, or inside the frames among them: a client
// window is one that carries WM_STATE.
QList<xcb_window_t> shownClientWindows(xcb_connection_t* connection, const Atoms& atoms,
                                       const QList<xcb_window_t>& windows, int depthLeft) {
    // All WM_STATE requests go out before any reply is awaited.
    QList<xcb_get_property_cookie_t> states;
    for (const xcb_window_t window : windows)
        states.append(askProperty(connection, window, atoms.wmState, atoms.wmState, 2));
    QList<xcb_window_t> shown;
    QList<xcb_window_t> frames;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const std::optional<quint32> state = firstCardinal(connection, states[i]);
        // A window without WM_STATE is a frame or other wrapper, and its children are searched. A
        // client in iconic or any other state is left out entirely.
        if (!state)
            frames.append(windows[i]);
        else if (*state == normalState)
            shown.append(windows[i]);
    }
    // With frameDepth 3, the root's children, their children and their grandchildren are searched,
    // and nothing deeper.
    if (depthLeft > 1)
        for (const xcb_window_t frame : frames)
            shown.append(shownClientWindows(connection, atoms, childrenOf(connection, frame),
                                            depthLeft - 1));
    return shown;
}

} // namespace

bool belongsToClient(const ClientWindowMatch& match, std::optional<quint32> processID,
                     const QByteArray& windowClass) {
    if (processID && match.processIDs.contains(qint64(*processID)))
        return true;
    if (match.windowClass.isEmpty())
        return false;
    // A WM_CLASS of "player", NUL, "Player", NUL splits into player, Player and an empty trailing
    // part. Only the first two, the instance and class names, are compared.
    const QList<QByteArray> names = windowClass.split('\0');
    for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 2); ++i)
        if (names[i].compare(match.windowClass, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

X11ClientWindows::X11ClientWindows(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

QList<quint32> X11ClientWindows::iconify(const ClientWindowMatch& match) const {
    const std::unique_ptr<xcb_connection_t, ConnectionDeleter> owned(
        xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), nullptr));
    xcb_connection_t* connection = owned.get();
    if (xcb_connection_has_error(connection))
        return {};
    const Atoms atoms{internAtom(connection, "WM_STATE"), internAtom(connection, "WM_CHANGE_STATE"),
                      internAtom(connection, "_NET_WM_PID")};
    // Without WM_STATE no window can be recognised as a client, and without WM_CHANGE_STATE none
    // can be asked to iconify.
    if (atoms.wmState == XCB_ATOM_NONE || atoms.wmChangeState == XCB_ATOM_NONE)
        return {};

    QList<quint32> asked;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screens.rem; xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        const QList<xcb_window_t> shown =
            shownClientWindows(connection, atoms, childrenOf(connection, root), frameDepth);
        // The PID and WM_CLASS of every shown window are requested together, then read back in the
        // same order.
        QList<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> facts;
        for (const xcb_window_t window : shown)
            facts.append(
                {askProperty(connection, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 1),
                 askProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256)});
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const std::optional<quint32> processID = firstCardinal(connection, facts[i].first);
            if (!belongsToClient(match, processID, bytesOf(connection, facts[i].second)))
                continue;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = shown[i];
            event.type = atoms.wmChangeState;
            event.data.data32[0] = iconicState;
            // Sent to the root with SubstructureRedirect and SubstructureNotify, the masks ICCCM
            // gives for this request, so the window manager receives it.
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
            // A window is listed once its request is queued, whether or not the window manager
            // honours it.
            asked.append(shown[i]);
        }
    }
    // A round trip: the server has taken the messages before the connection closes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return asked;
}
