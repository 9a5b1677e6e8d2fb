#pragma once

#include <QFlags>

// The phase of a scroll event as a touchpad reports it; an empty set means the event has none
// (a mouse wheel, or a device without gestures).
enum class ScrollPhase : unsigned {
    began = 1,
    stationary = 2,
    changed = 4,
    ended = 8,
    cancelled = 16,
    mayBegin = 32,
};
Q_DECLARE_FLAGS(ScrollPhases, ScrollPhase)
Q_DECLARE_OPERATORS_FOR_FLAGS(ScrollPhases)

// One scroll event for the cover flow.
struct ScrollInput {
    // The deltas are precise points (a touchpad); otherwise they are wheel steps.
    bool precise = false;
    ScrollPhases phase;
    // The phase of the inertia that follows a touchpad gesture.
    ScrollPhases momentumPhase;
    double deltaX = 0;
    double deltaY = 0;
};
