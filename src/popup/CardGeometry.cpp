#include "popup/CardGeometry.h"

#include <cmath>

namespace {
constexpr double flipPerspective = 0.6;
} // namespace

CardGeometry cardGeometry(const CardPlacement& place, const CardScene& scene) {
    CardGeometry geometry;
    const bool centre = std::abs(place.distance) < 0.5;
    const double hover = centre && !place.flipped ? scene.hover : 0;
    const double side = scene.side;
    const QPointF middle(scene.view.width() / 2, scene.view.height() / 2);
    const QPointF cardCentre(side / 2, side / 2);
    const double backSide = place.flippedSize;

    // The front: the slot's scale and turn, then the flip that grows it into the card back.
    const double confirm = centre ? scene.confirm : 0;
    geometry.position = middle - cardCentre + place.offset;
    geometry.front =
        turnMatrix({0, 180 * place.flip}, cardCentre,
                   eyeDistance(QSizeF(backSide, backSide), flipPerspective)) *
        scaleMatrix(1 + (backSide / side / place.scale - 1) * place.flip, cardCentre) *
        turnMatrix(cardTurn(hover, scene.tiltX, scene.tiltY, place.centrality, place.rotation),
                   cardCentre, eyeDistance(QSizeF(side, side), place.perspective)) *
        scaleMatrix(cardScale(place.scale, hover, confirm), cardCentre);
    geometry.frontOpacity = place.flip < 0.5 ? place.opacity * (1 - place.flip) : 0;
    geometry.hover = hover;
    geometry.face = cardFace(place.centrality, hover);
    geometry.glow = glowOffset(scene.tiltX, scene.tiltY, side);

    // The back turns in from edge-on as the front turns away; hovered, it tilts to the pointer.
    geometry.backShown = centre && place.flip > 0.5 && scene.trackListOpen;
    if (!geometry.backShown)
        return geometry;
    // The hover of the current album, eased as the front's is; the back shows only for it.
    const double backHover = scene.hover;
    const QPointF backCentre(backSide / 2, backSide / 2);
    const double backEye = eyeDistance(QSizeF(backSide, backSide), flipPerspective);
    geometry.backPosition =
        QPointF(middle.x() - backSide / 2 + place.offset.x(), middle.y() - backSide / 2);
    geometry.backSize = backSide;
    geometry.back = turnMatrix({0, 180 * place.flip - 180}, backCentre, backEye) *
                    turnMatrix({10 * scene.tiltY * backHover, 12 * scene.tiltX * backHover},
                               backCentre, backEye);
    geometry.backGlowOpacity = backHover;
    geometry.backGlow = QPointF(120 * scene.tiltX, 120 * scene.tiltY);
    return geometry;
}
