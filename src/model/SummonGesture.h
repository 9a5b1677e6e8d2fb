#pragma once

#include "model/Enumerations.h"

enum class GestureKind { none, tap, doubleTap, swipeUp, swipeDown };

// The title in the settings' picker, e.g. "4-finger tap".
QString displayName(SummonGesture gesture);
// Fingers the gesture needs; 0 for none.
int fingerCount(SummonGesture gesture);
GestureKind gestureKind(SummonGesture gesture);
