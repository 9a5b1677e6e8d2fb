#pragma once

#include <functional>

// The touchpad gesture recognizer as the launch sequence sees it.
class SummonGestureSource {
public:
    virtual ~SummonGestureSource() = default;
    // Replaces (and releases) any earlier callback; called on the main thread.
    virtual void setOnSummon(std::function<void()> onSummon) = 0;
    virtual void start() = 0;
};
