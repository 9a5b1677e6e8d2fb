#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>
#include <xcb/xproto.h>

// What the X server says of the desktop's windows, asked on the test's own connection: which are
// mapped and viewable, where they are, what they are called. The program reports its windows'
// state this way, so the steps wait on it rather than on time.

using WindowId = xcb_window_t;

// The viewable top-level windows whose WM_CLASS instance is `instance`, bottom to top.
QList<WindowId> viewableWindows(const QString& instance);
// The top-level window named `name`, viewable or not.
std::optional<WindowId> topLevelNamed(const QString& name);
// The first viewable window inside `ancestor`, at any depth, whose WM_CLASS class is `windowClass`.
std::optional<WindowId> viewableDescendant(WindowId ancestor, const QString& windowClass);
// The window's rectangle on the root window; nothing once it is gone.
std::optional<QRect> windowGeometry(WindowId window);
QString windowName(WindowId window);
// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool closeWindow(WindowId window);
