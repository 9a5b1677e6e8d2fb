#pragma once

#include <QtGlobal>

// One report of a touchpad: how many fingers touch it and where the touch is.
struct ContactFrame {
    // Which touchpad sent it (stable while the program runs).
    quint64 device = 0;
    int fingers = 0;
    // 0 to 1 across the pad, y growing downwards: the first finger down, carried on by another
    // finger when it lifts, so fingers landing or lifting never move it. Zero without fingers.
    float x = 0;
    float y = 0;
    // Seconds, on the device's own clock.
    double timestamp = 0;

    friend bool operator==(const ContactFrame&, const ContactFrame&) = default;
};
