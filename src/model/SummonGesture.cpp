/*
 * Maps each summon gesture to its picker title, finger count and kind through one switch. Because
 * all three public lookups read from this one place, they cannot disagree about a gesture.
 */
#include "model/SummonGesture.h"

namespace {
struct GestureFacts {
    const char* title;
    int fingers;
    GestureKind kind;
};

GestureFacts facts(SummonGesture gesture) {
    switch (gesture) {
    case SummonGesture::none:
        return {"None", 0, GestureKind::none};
    case SummonGesture::threeFingerTap:
        return {"3-finger tap", 3, GestureKind::tap};
    case SummonGesture::fourFingerTap:
        return {"4-finger tap", 4, GestureKind::tap};
    case SummonGesture::fiveFingerTap:
        return {"5-finger tap", 5, GestureKind::tap};
    case SummonGesture::threeFingerDoubleTap:
        return {"3-finger double tap", 3, GestureKind::doubleTap};
    case SummonGesture::fourFingerDoubleTap:
        return {"4-finger double tap", 4, GestureKind::doubleTap};
    case SummonGesture::threeFingerSwipeUp:
        return {"3-finger swipe up", 3, GestureKind::swipeUp};
    case SummonGesture::fourFingerSwipeUp:
        return {"4-finger swipe up", 4, GestureKind::swipeUp};
    case SummonGesture::threeFingerSwipeDown:
        return {"3-finger swipe down", 3, GestureKind::swipeDown};
    case SummonGesture::fourFingerSwipeDown:
        return {"4-finger swipe down", 4, GestureKind::swipeDown};
    }
    // A value that matches no enumerator, for example one cast from an integer, reads as no
    // gesture with zero fingers.
    return {"None", 0, GestureKind::none};
}
} // namespace

QString displayName(SummonGesture gesture) {
    return QString::fromUtf8(facts(gesture).title);
}
int fingerCount(SummonGesture gesture) {
    return facts(gesture).fingers;
}
GestureKind gestureKind(SummonGesture gesture) {
    return facts(gesture).kind;
}
