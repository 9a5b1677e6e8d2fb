#pragma once

class QQuickWindow;

// Asks `window` for a frame and waits until it has been drawn: by then the window's items are
// laid out for every change made before the call and its animations have stepped once more.
bool waitForNextFrame(QQuickWindow& window);
