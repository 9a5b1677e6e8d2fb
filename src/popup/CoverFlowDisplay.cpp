/*
 * Ten animated values that chase targets published each frame. follow retargets only the values
 * whose target moved, settledAt asks whether all of them have stopped, and jumpToTargets snaps
 * every one to its target. Booleans become targets of 0 or 1. values lists each member once, so
 * the loops in settledAt and jumpToTargets cover them all; a new member must be added to both
 * lists and to the count.
 */
#include "popup/CoverFlowDisplay.h"

namespace {
constexpr AnimationSpec confirmCurve = AnimationSpec::spring(0.18, 0.7);
constexpr AnimationSpec flipCurve = AnimationSpec::spring(0.25, 0.7);
constexpr AnimationSpec fadeCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec hoverCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec speedCurve = AnimationSpec::easeOut(1.0);

// setTarget is called only on a new target, so a value already heading to that target keeps the
// curve it started on.
void follow(AnimatedValue& value, double target, const AnimationSpec& curve, double now) {
    if (value.target() != target)
        value.setTarget(target, curve, now);
}
} // namespace

void CoverFlowDisplay::follow(const Targets& targets, double now) {
    ::follow(m_position, targets.position, targets.positionCurve, now);
    ::follow(m_scrollSpeed, targets.scrollSpeed, speedCurve, now);
    ::follow(m_dropplet, targets.arrowDropplet, targets.arrowDroppletCurve, now);
    ::follow(m_confirm, targets.confirming ? 1 : 0, confirmCurve, now);
    ::follow(m_flip, targets.trackListOpen ? 1 : 0, flipCurve, now);
    ::follow(m_trackListFade, targets.trackListOpen ? 1 : 0, fadeCurve, now);
    ::follow(m_hover, targets.hovered ? 1 : 0, hoverCurve, now);
    ::follow(m_tiltX, targets.tiltX, hoverCurve, now);
    ::follow(m_tiltY, targets.tiltY, hoverCurve, now);
    // While a tracklist is open or turning and the caption is off, the caption's fade is reset to
    // 0 rather than animated, so it vanishes at once. Otherwise it fades towards 1 or 0.
    if (targets.trackListShown && !targets.captionOn)
        m_captionFade.reset(0);
    else
        ::follow(m_captionFade, targets.captionOn ? 1 : 0, fadeCurve, now);
}

bool CoverFlowDisplay::settledAt(double now) const {
    // Stops at the first value still moving.
    for (const AnimatedValue* value : values())
        if (!value->settledAt(now))
            return false;
    return true;
}

void CoverFlowDisplay::jumpToTargets() {
    for (AnimatedValue* value : values())
        value->reset(value->target());
}

// Same order as the const overload; the count 10 must match the number of members.
std::array<AnimatedValue*, 10> CoverFlowDisplay::values() {
    return {&m_position,      &m_scrollSpeed, &m_dropplet, &m_confirm, &m_flip,
            &m_trackListFade, &m_hover,       &m_tiltX,    &m_tiltY,   &m_captionFade};
}

std::array<const AnimatedValue*, 10> CoverFlowDisplay::values() const {
    return {&m_position,      &m_scrollSpeed, &m_dropplet, &m_confirm, &m_flip,
            &m_trackListFade, &m_hover,       &m_tiltX,    &m_tiltY,   &m_captionFade};
}
