/*
 * Pure functions that place the cover flow's cards. cardSide sizes them, coverFlowSlots picks the
 * albums around the position, and placeCard derives each card's scale, offset, turn, taper, blur,
 * stacking and pointer rule from its signed distance to the position. Nothing is stored, so the
 * same state always gives the same placement.
 */
#include "popup/CoverFlowLayout.h"

#include "popup/AlbumList.h"
#include "popup/PanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double maximumCardSide(ViewSize size) {
    switch (size) {
    case ViewSize::small:
        return 175;
    case ViewSize::medium:
        return 219;
    case ViewSize::big:
        return 262;
    }
    // Reached only for a value outside the three enumerators; it falls back to the small side.
    return 175;
}

QSizeF coverFlowMargins(WindowMode mode) {
    return mode == WindowMode::window ? QSizeF(28, 12) : QSizeF(90, 62);
}

double cardSide(ViewSize size, WindowMode mode, double viewHeight, bool trackListShown) {
    // For a window-mode view with a tracklist shown, the height is the normal panel height less 2
    // × 12 points of margin.
    const double height =
        trackListShown ? PanelGeometry::panelSize(size, mode).height() - 2 * coverFlowMargins(mode).height()
                       : viewHeight;
    // A medium view 200 points high gives min(219, 0.8 × 200) = 160.
    return std::min(maximumCardSide(size), 0.8 * height);
}

QList<CoverFlowSlot> coverFlowSlots(qsizetype albumCount, double position, int radius) {
    QList<CoverFlowSlot> cards;
    // No albums, or a position that is NaN or infinite, gives no cards.
    if (albumCount <= 0 || !std::isfinite(position))
        return cards;
    const auto centre = static_cast<qint64>(nearestCard(position));
    cards.reserve(2 * radius + 1);
    for (int k = -radius; k <= radius; ++k) {
        const qint64 at = centre + k;
        cards.append(
            {k, static_cast<qsizetype>(((at % albumCount) + albumCount) % albumCount), at});
    }
    return cards;
}

double cardDistance(qint64 slotPosition, double position) {
    const double d = static_cast<double>(slotPosition) - position;
    // Three or more places out, the distance is measured from the whole card position rather than
    // the fractional one, so far cards move in whole steps while the view scrolls.
    if (std::abs(d) >= 3)
        return static_cast<double>(slotPosition) - nearestCard(position);
    return d;
}

double slotScale(double distance) {
    const double x = std::abs(distance);
    double base;
    if (x <= 1)
        base = 1;
    else if (x <= 2)
        base = 1 - 0.03 * (x - 1);
    else if (x <= 3)
        base = 0.97 - 0.05 * (x - 2);
    else
        base = 0.92 - 0.07 * std::min(1.0, x - 3);
    // Worked values: distance 0 gives 1.1, 0.5 gives 1.05, 2.5 gives 0.945, and 4 or more stays at
    // 0.85.
    return base * (1 + 0.1 * std::max(0.0, 1 - x));
}

double horizontalOffset(double distance, double card) {
    const double x = std::abs(distance);
    if (x <= 1)
        return distance * 0.75 * card;
    double magnitude;
    if (x <= 2)
        magnitude = 0.75 + 0.15 * (x - 1);
    else if (x <= 3)
        magnitude = 0.9 + 0.15 * (x - 2);
    else
        magnitude = 1.05 + 0.13 * (x - 3);
    return std::copysign(magnitude * card, distance);
}

double sideRotation(double distance, bool isArrowMove) {
    const double k = isArrowMove ? 3 : 1.5;
    // The turn saturates at ±47° by distance 2/3 when scrolling and 1/3 on arrow moves. Cards
    // right of centre get negative angles.
    return -47 * std::clamp(k * distance, -1.0, 1.0);
}

double sideBlur(double distance, double scrollSpeed) {
    const double blur = std::min(10.0, 0.1 * distance * distance);
    // Blur grows as d²/10 up to 10, so distance 2 gives 0.4. Cards three or more out add the
    // scroll speed, capped at 30.
    return std::abs(distance) >= 3 ? std::min(30.0, blur + scrollSpeed) : blur;
}

double turnPerspective(double distance) {
    // 0.5 at the centre, falling by 0.1 per card, floored at 0.1 from distance 4 on.
    return std::max(0.1, 0.5 - 0.1 * std::abs(distance));
}

CardPlacement placeCard(qint64 slotPosition, const CoverFlowState& state, int radius) {
    CardPlacement c;
    const double d = cardDistance(slotPosition, state.position);
    const double x = std::abs(d);
    // Only a card within half a card of the position is the centre; at exactly half-way, neither
    // card is.
    const bool centre = x < 0.5;
    c.distance = d;
    c.flipped = centre && state.trackListOpen;
    c.flippedSize = state.trackListIsSingleTrack ? 300 : 500;
    c.centrality = std::max(0.0, 1 - x);
    c.rotation = sideRotation(d, state.isArrowMove);
    c.scale = slotScale(d);
    c.offset.setX(horizontalOffset(d, state.card));
    if (!c.flipped) {
        // Half the side a card loses to scaling moves it down, keeping the bottom edges level. The
        // centre card at scale 1.1 on a 200-point card goes up by 10 - 5 + 11 = 16 points.
        double down = (1 - c.scale) * state.card * 0.5 + 0.025 * state.card - 11;
        if (centre)
            down += 6 * state.confirmAmount;
        c.offset.setY(down);
    }
    if (!c.flipped) {
        if (state.isArrowMove)
            c.taper = x <= 1 ? state.arrowDropplet * 0.55 : 0;
        else
            c.taper = x < 1 ? 0.35 * std::sin(std::numbers::pi * x) : 0;
    }
    c.innerOnLeft = d > 0;
    c.blur = sideBlur(d, state.scrollSpeed);
    c.perspective = turnPerspective(d);
    // Stacking falls by 10 per card out, so the centre card is on top.
    c.z = 100 - 10 * x;
    c.flip = centre ? state.flipAmount : 0;
    // The other cards fade out as the tracklist fades in; the centre card stays opaque.
    c.opacity = centre ? 1 : 1 - state.trackListOpacity;
    // The flipped card always takes the pointer. The others take it only while the tracklist is
    // closed and within radius - 0.2, so with radius 4, cards 3.8 or more out ignore it.
    if (c.flipped)
        c.takesPointer = true;
    else
        c.takesPointer = !state.trackListOpen && x < radius - 0.2;
    return c;
}

CardClick cardClick(const CardPlacement& card) {
    if (card.flipped || !card.takesPointer)
        return CardClick::none;
    // A card within 0.45 of the centre confirms on click; one further out is selected.
    return std::abs(card.distance) < 0.45 ? CardClick::confirm : CardClick::select;
}

bool captionVisible(bool showAlbumText, bool trackListShown, bool isScrolling, double position) {
    // Within 0.15 of a whole position, so position 3.1 shows the caption and 3.2 does not.
    return showAlbumText && !trackListShown && !isScrolling &&
           std::abs(position - std::round(position)) <= 0.15;
}
