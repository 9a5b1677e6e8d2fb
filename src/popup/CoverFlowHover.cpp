/*
 * Turns a pointer position into the hover inspector's state: the album under the pointer and the
 * pointer's offset from the card's centre on each axis, from -1 to 1. The checks run in order:
 * pointer gone, card without size, setting off, module off or no albums, scrolling, then a small
 * move after scrolling. Only a pointer that passes all of them is tested against the square around
 * the card.
 */
#include "popup/CoverFlowHover.h"

#include "popup/InspectorTracker.h"

#include <algorithm>
#include <cmath>

void clearHover(InspectorTracker& inspector) {
    inspector.setHoveredAlbumID(std::nullopt);
    inspector.setTiltX(0);
    inspector.setTiltY(0);
    inspector.setSuppressedLocation(std::nullopt);
}

void trackHover(InspectorTracker& inspector, std::optional<QPointF> pointer,
                const HoverContext& context) {
    if (!pointer) {
        clearHover(inspector);
        return;
    }
    // Written as !(card > 0) so that a NaN side also returns, leaving the inspector as it was.
    if (!(context.card > 0))
        return;
    // The flipped card back is centred in the view. For a 600-point-high view and a 200-point
    // card, the face-up centre is at y = 300 - 5 - 11 = 284.
    const double side = context.trackListOpen ? context.flippedSize : context.card;
    const QPointF centre = context.trackListOpen
                               ? QPointF(context.view.width() * 0.5, context.view.height() * 0.5)
                               : QPointF(context.view.width() * 0.5,
                                         context.view.height() * 0.5 - 0.025 * context.card - 11);

    if (!context.inspectorSetting) {
        inspector.setEnabled(false);
        clearHover(inspector);
        return;
    }
    inspector.setEnabled(context.inspectorModule);
    if (!context.inspectorModule || !context.hasAlbums) {
        clearHover(inspector);
        return;
    }
    // While scrolling, the hover is dropped but the pointer's place is remembered, so a pointer
    // resting after a scroll does not pick up the new centre card.
    if (context.isScrolling) {
        inspector.setHoveredAlbumID(std::nullopt);
        inspector.setSuppressedLocation(*pointer);
        return;
    }
    if (const auto& suppressed = inspector.suppressedLocation()) {
        const QPointF moved = *pointer - *suppressed;
        // Measured as |dx| + |dy|: a move of 3 by 1 (4 points) stays suppressed, while 3 by 2 (5
        // points) releases it.
        if (std::abs(moved.x()) + std::abs(moved.y()) < 5)
            return;
    }
    inspector.setSuppressedLocation(std::nullopt);
    const double half = side / 2;
    const double rx = (pointer->x() - centre.x()) / half;
    const double ry = (pointer->y() - centre.y()) / half;
    // Once an album is hovered, the square grows by 6 points on each side, so a pointer on the
    // edge does not flicker in and out. For a 200-point card, half is 100 and the limit is 1.06.
    const double limit = inspector.hoveredAlbumID() ? 1 + 6 / half : 1;
    if (std::abs(rx) <= limit && std::abs(ry) <= limit) {
        inspector.setHoveredAlbumID(context.currentAlbumID);
        // Clamped because inside the grown border the ratio can pass 1.
        inspector.setTiltX(std::clamp(rx, -1.0, 1.0));
        inspector.setTiltY(std::clamp(ry, -1.0, 1.0));
    } else {
        clearHover(inspector);
    }
}
