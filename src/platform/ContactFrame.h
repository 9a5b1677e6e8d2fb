#pragma once

#include <QtGlobal>

// One report of a touchpad: how many fingers touch it and where the first of them is.
struct ContactFrame {
    // Which touchpad sent it (stable while the program runs).
    quint64 device = 0;
    int fingers = 0;
    // The first active contact, 0 to 1 across the pad; y grows downwards. Zero without fingers.
    float x = 0;
    float y = 0;
    // Seconds, on the device's own clock.
    double timestamp = 0;

    friend bool operator==(const ContactFrame&, const ContactFrame&) = default;
};
