#pragma once

#include <chrono>

// Waits until the application has handled every event that the X server had queued for it
// when this was called: the key presses of an xdotool that has exited, pointer moves, grabs.
// The server delivers a client's events in order, so an event the application sends itself
// through the server comes after all of them. False when none came in `timeout`.
bool handleQueuedXEvents(std::chrono::milliseconds timeout = std::chrono::seconds(5));
