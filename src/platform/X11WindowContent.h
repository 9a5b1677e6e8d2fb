#pragma once

class QWindow;

// How the X server treats a window's picture. Main thread only; does nothing without X11.
namespace X11WindowContent {

// When the window is resized, the server keeps its last picture centred in the new size (rather
// than at the top left) until the program draws the next one, and leaves the new margins as the
// screen had them: a panel that grows or shrinks about its middle shows no stale or blank frame.
void keepCentredOnResize(QWindow& window);

} // namespace X11WindowContent
