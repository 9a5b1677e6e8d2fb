/*
 * Reaches the application's own xcb connection through Qt's X11 native interface. Both functions
 * return early without one, so on other platforms they do nothing or report success.
 */
#include "platform/X11WindowContent.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connectionOfTheApplication() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void X11WindowContent::keepCentredOnResize(QWindow& window) {
    xcb_connection_t* connection = connectionOfTheApplication();
    if (!connection)
        return;
    // Pixel 0 is transparent black in the panel's alpha visual: what the program draws where the
    // panel is clear. In the order of the mask's bits.
    const quint32 values[] = {0, XCB_GRAVITY_CENTER};
    // The attributes are flushed at once so they already hold when the next resize arrives.
    xcb_change_window_attributes(connection, xcb_window_t(window.winId()),
                                 XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY, values);
    xcb_flush(connection);
}

bool X11WindowContent::waitForSize(const QWindow& window, const QSize& size,
                                   std::chrono::milliseconds timeout) {
    xcb_connection_t* connection = connectionOfTheApplication();
    if (!connection)
        return true;
    // X geometry is in device pixels: a size of 400×300 at a ratio of 2 must read 800×600.
    const QSize pixels = size * window.devicePixelRatio();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, xcb_drawable_t(window.winId())), nullptr);
        // A missing reply, as for a destroyed window, ends the wait as if the size had come.
        const bool given = !geometry || QSize(geometry->width, geometry->height) == pixels;
        std::free(geometry);
        if (given)
            return true;
        if (waited.elapsed() >= timeout.count())
            return false;
        // Polls every millisecond, and each geometry request is a blocking round trip.
        QThread::msleep(1);
    }
}
