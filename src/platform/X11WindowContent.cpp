#include "platform/X11WindowContent.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

void X11WindowContent::keepCentredOnResize(QWindow& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // In the order of the mask's bits.
    const quint32 values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_CENTER};
    xcb_change_window_attributes(connection, xcb_window_t(window.winId()),
                                 XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY, values);
    xcb_flush(connection);
}
