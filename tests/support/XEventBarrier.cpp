/*
 * Proves that the application has drained the X events queued before the call, by making a round
 * trip through the server. A client message carrying a fresh serial is sent to a hidden window the
 * application owns. MarkerFilter watches Qt's native xcb events for that message.
 * handleQueuedXEvents pumps the event loop until the filter has seen the marker or the timeout
 * passes. The window and the serial counter persist across calls.
 */
#include "support/XEventBarrier.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <xcb/xcb.h>

namespace {

// Notes the marker when it comes out of the application's X connection.
class MarkerFilter final : public QAbstractNativeEventFilter {
public:
    MarkerFilter(xcb_window_t window, quint32 serial) : m_window(window), m_serial(serial) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // Only xcb events are inspected. Returning true swallows the marker, so Qt never
        // dispatches it to a window.
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit of response_type marks an event sent through SendEvent, as the marker is,
        // so it is masked off before the type is compared.
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // A marker from an earlier call that arrives late carries an older serial and passes
        // through untouched.
        if (client->window != m_window || client->data.data32[0] != m_serial)
            return false;
        seen = true;
        return true;
    }
    bool seen = false;

private:
    xcb_window_t m_window;
    quint32 m_serial;
};

} // namespace

bool handleQueuedXEvents(std::chrono::milliseconds timeout) {
    // Without a GUI application on X11 there is no connection to send through, and the call
    // reports false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    // An unmapped window of the application's own receives the markers.
    static xcb_window_t window = [connection] {
        const xcb_window_t id = xcb_generate_id(connection);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return id;
    }();
    static quint32 serial = 0;

    // The pre-increment gives each call a new serial, 1 on the first call. The filter is installed
    // before the send so the marker cannot slip past unseen.
    MarkerFilter filter(window, ++serial);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = window;
    marker.type = XCB_ATOM_STRING;
    marker.data.data32[0] = serial;
    // SendEvent with an empty event mask delivers the event to the client that created the window,
    // which is this application.
    xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&marker));
    xcb_flush(connection);
    const bool seen = QTest::qWaitFor([&filter] { return filter.seen; }, int(timeout.count()));
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    // What the events before the marker gave the windows is delivered in the same pass; run it.
    QCoreApplication::processEvents();
    return seen;
}
