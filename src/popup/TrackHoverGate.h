#pragma once

#include "base/Scheduler.h"

#include <QPointF>
#include <optional>

// Decides whether the mouse resting over a row of the tracklist may select it. After a keyboard
// move the row under a mouse that has not moved keeps still for a second; a mouse that has not
// moved since it last selected a row selects nothing more.
class TrackHoverGate {
public:
    // How far the mouse must move (in either coordinate) to count as moved.
    static constexpr double moveDistance = 2;
    static constexpr std::chrono::milliseconds keyboardHold{1000};

    void keyboardMoved(Milliseconds now, QPointF mouse);
    // Whether a hover at `mouse` may select a row; a mouse that moved ends the keyboard hold.
    bool mayHover(Milliseconds now, QPointF mouse);
    void hoverSelected(QPointF mouse) { m_lastHoverSelectLocation = mouse; }

private:
    Milliseconds m_hoverSuppressUntil = Milliseconds::min();
    std::optional<QPointF> m_arrowMouseLocation;
    std::optional<QPointF> m_lastHoverSelectLocation;
};
