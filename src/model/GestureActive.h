#pragma once

#include <atomic>

// Whether the summon gesture is anything but none. Written by the settings store when the
// gesture setting is assigned and by the gesture recognizer when it starts; read for every
// touchpad contact frame, off the main thread.
extern std::atomic<bool> gestureActive;
