#pragma once

#include <chrono>

class QSize;
class QWindow;

// How the X server treats a window's picture. Main thread only; does nothing without X11.
namespace X11WindowContent {

// When the window is resized, the server keeps its last picture centred in the new size (rather
// than at the top left) until the program draws the next one, and clears the new margins. A
// window manager moves the frame and resizes the window in two steps; the screen's pixels that
// the first step carried along would otherwise stay in the margins, a second panel at the top
// left. So a panel that grows or shrinks about its middle shows no stale frame.
void keepCentredOnResize(QWindow& window);

// Waits, at most `timeout`, until the X server has given the window `size`. A window manager
// resizes a window when it gets to the request; a frame drawn before that, at the new size,
// would reach the screen cut to the old one. False when the time ran out.
bool waitForSize(const QWindow& window, const QSize& size, std::chrono::milliseconds timeout);

} // namespace X11WindowContent
