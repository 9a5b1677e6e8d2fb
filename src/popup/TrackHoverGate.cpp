/*
 * Gates hover selection in the tracklist by two remembered mouse positions: one from the last
 * keyboard move and one from the last hover selection.
 */
#include "popup/TrackHoverGate.h"

#include <cmath>

namespace {
// Both coordinates must differ by less than moveDistance: (10,10) and (11.5,10) are near, but
// (10,12) is not.
bool near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < TrackHoverGate::moveDistance &&
           std::abs(a.y() - b.y()) < TrackHoverGate::moveDistance;
}
} // namespace

void TrackHoverGate::keyboardMoved(Milliseconds now, QPointF mouse) {
    m_hoverSuppressUntil = now + keyboardHold;
    m_arrowMouseLocation = mouse;
}

bool TrackHoverGate::mayHover(Milliseconds now, QPointF mouse) {
    if (now < m_hoverSuppressUntil && m_arrowMouseLocation) {
        if (near(mouse, *m_arrowMouseLocation))
            return false;
        m_hoverSuppressUntil = Milliseconds::min();
    }
    return !(m_lastHoverSelectLocation && near(mouse, *m_lastHoverSelectLocation));
}
