#pragma once

#include "model/Enumerations.h"

enum class SummonGesture {
    none,
    threeFingerTap,
    fourFingerTap,
    fiveFingerTap,
    threeFingerDoubleTap,
    fourFingerDoubleTap,
    threeFingerSwipeUp,
    fourFingerSwipeUp,
    threeFingerSwipeDown,
    fourFingerSwipeDown,
};

enum class GestureKind { none, tap, doubleTap, swipeUp, swipeDown };

template <> struct EnumCases<SummonGesture> {
    static constexpr std::array<std::pair<SummonGesture, const char*>, 10> all{{
        {SummonGesture::none, "none"},
        {SummonGesture::threeFingerTap, "threeFingerTap"},
        {SummonGesture::fourFingerTap, "fourFingerTap"},
        {SummonGesture::fiveFingerTap, "fiveFingerTap"},
        {SummonGesture::threeFingerDoubleTap, "threeFingerDoubleTap"},
        {SummonGesture::fourFingerDoubleTap, "fourFingerDoubleTap"},
        {SummonGesture::threeFingerSwipeUp, "threeFingerSwipeUp"},
        {SummonGesture::fourFingerSwipeUp, "fourFingerSwipeUp"},
        {SummonGesture::threeFingerSwipeDown, "threeFingerSwipeDown"},
        {SummonGesture::fourFingerSwipeDown, "fourFingerSwipeDown"},
    }};
};

// The title in the settings' picker, e.g. "4-finger tap".
QString displayName(SummonGesture gesture);
// Fingers the gesture needs; 0 for none.
int fingerCount(SummonGesture gesture);
GestureKind gestureKind(SummonGesture gesture);
