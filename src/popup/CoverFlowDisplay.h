#pragma once

#include "popup/AnimatedValue.h"
#include "popup/AnimationSpec.h"

#include <array>

// The values the cover flow draws, each following the value the view model published: the
// position, the arrow droplet along the curves published with them, the others along curves of
// their own. Times are the animation clock's seconds.
class CoverFlowDisplay {
public:
    // What the view model and the hover inspector publish now.
    struct Targets {
        double position = 0;
        AnimationSpec positionCurve;
        double scrollSpeed = 0;
        double arrowDropplet = 0;
        AnimationSpec arrowDroppletCurve;
        bool confirming = false;
        bool trackListOpen = false;
        bool hovered = false;
        double tiltX = 0;
        double tiltY = 0;
        bool captionOn = false;
        // A tracklist is open or turning: the caption goes at once rather than fading out over
        // the card that turns and grows across it.
        bool trackListShown = false;
    };

    // New targets; a value whose target is unchanged goes on as it was.
    void follow(const Targets& targets, double now);
    [[nodiscard]] bool settledAt(double now) const;
    // Every value at its target at once (what comes on screen shows as it is).
    void jumpToTargets();

    [[nodiscard]] double position(double now) const { return m_position.valueAt(now); }
    [[nodiscard]] double scrollSpeed(double now) const { return m_scrollSpeed.valueAt(now); }
    [[nodiscard]] double arrowDropplet(double now) const { return m_dropplet.valueAt(now); }
    [[nodiscard]] double confirm(double now) const { return m_confirm.valueAt(now); }
    [[nodiscard]] double flip(double now) const { return m_flip.valueAt(now); }
    [[nodiscard]] double trackListOpacity(double now) const { return m_trackListFade.valueAt(now); }
    [[nodiscard]] double hover(double now) const { return m_hover.valueAt(now); }
    [[nodiscard]] double tiltX(double now) const { return m_tiltX.valueAt(now); }
    [[nodiscard]] double tiltY(double now) const { return m_tiltY.valueAt(now); }
    [[nodiscard]] double captionOpacity(double now) const { return m_captionFade.valueAt(now); }

private:
    std::array<AnimatedValue*, 10> values();
    [[nodiscard]] std::array<const AnimatedValue*, 10> values() const;

    AnimatedValue m_position;
    AnimatedValue m_scrollSpeed;
    AnimatedValue m_dropplet;
    AnimatedValue m_confirm;
    AnimatedValue m_flip;
    AnimatedValue m_trackListFade;
    AnimatedValue m_hover;
    AnimatedValue m_tiltX;
    AnimatedValue m_tiltY;
    AnimatedValue m_captionFade;
};
