#pragma once

#include "model/SummonGesture.h"

#include <atomic>

// Whether a summon gesture is chosen (the setting is anything but none), readable on any thread.
// The settings store and the gesture recognizer share one: the store sets it when the gesture
// setting is assigned, the recognizer when it starts, and the recognizer reads it for every
// touchpad contact frame on the touchpad's own thread.
class GestureSwitch {
public:
    bool gestureActive() const { return m_gestureActive.load(std::memory_order_relaxed); }
    void follow(SummonGesture chosen) { m_gestureActive = chosen != SummonGesture::none; }

private:
    // The default gesture is a four-finger tap, so a fresh install starts active.
    std::atomic<bool> m_gestureActive{true};
};
