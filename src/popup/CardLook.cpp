/*
 * Turns a card's centrality and its eased hover and confirm amounts into its border, shadow,
 * scale, turn and glow, and builds the matrices for scaling and for a perspective turn about an
 * anchor that the card geometry combines.
 */
#include "popup/CardLook.h"

#include <cmath>
#include <numbers>

CardFace cardFace(double centrality, double hoverAmount) {
    CardFace face;
    // For example, centrality 1 with no hover gives border 0.22 and shadow 0.55. Full hover pulls
    // the shadow alpha to 0.5 whatever the centrality.
    face.borderAlpha = 0.14 * centrality + 0.08;
    face.shadowAlpha = 0.55 * centrality + (0.5 - 0.55 * centrality) * hoverAmount;
    face.shadowRadius = 18 * centrality;
    face.shadowOffsetY = 10 * centrality;
    return face;
}

double cardScale(double baseScale, double hoverAmount, double confirmAmount) {
    // For example, scale 1 with full hover and full confirm gives 1.03 × 0.93 = 0.9579.
    return baseScale * (1 + 0.03 * hoverAmount) * (1 - 0.07 * confirmAmount);
}

double CardTurn::angle() const {
    return std::hypot(rx, ry);
}

CardTurn cardTurn(double hoverAmount, double tiltX, double tiltY, double centrality,
                  double baseAngle, double xTilt) {
    // At rest, the x tilt grows with the fourth power of centrality. When hovered, the tilt
    // follows the pointer, up to 10° on x and 12° on y at tilt 1, and hoverAmount blends linearly
    // between the two.
    const CardTurn rest{xTilt * std::pow(centrality, 4), baseAngle};
    const CardTurn hovered{10 * tiltY, 12 * tiltX};
    return {rest.rx + (hovered.rx - rest.rx) * hoverAmount,
            rest.ry + (hovered.ry - rest.ry) * hoverAmount};
}

double eyeDistance(QSizeF size, double perspective) {
    // The eye distance is the longer side divided by perspective, so a smaller perspective
    // flattens the turn; for example, side 200 at 0.6 gives ≈ 333. Perspective is floored to avoid
    // a division by zero.
    return std::max(size.width(), size.height()) / std::max(perspective, 1e-6);
}

QMatrix4x4 scaleMatrix(double scale, QPointF anchor) {
    QMatrix4x4 m;
    m.translate(float(anchor.x()), float(anchor.y()));
    m.scale(float(scale), float(scale));
    m.translate(float(-anchor.x()), float(-anchor.y()));
    return m;
}

QMatrix4x4 turnMatrix(const CardTurn& turn, QPointF anchor, double eye) {
    const double angle = turn.angle();
    // Rotation about the unit axis (ax, ay, 0): R = I + sin(t) G + (1 - cos(t)) G^2 with the
    // generator G that moves +x and +y towards the viewer (+z).
    double ax = 0;
    double ay = 1;
    // For a zero angle, the default axis is kept and the rotation is the identity, which avoids
    // 0/0.
    if (angle > 0) {
        ax = turn.rx / angle;
        ay = turn.ry / angle;
    }
    // Converts degrees to radians.
    const double t = angle * std::numbers::pi / 180;
    const double s = std::sin(t);
    const double c1 = 1 - std::cos(t);
    // G = [[0, 0, -ay], [0, 0, -ax], [ay, ax, 0]]; the z column is never used, items are flat.
    const double r00 = 1 - c1 * ay * ay, r01 = -c1 * ax * ay;
    const double r10 = -c1 * ax * ay, r11 = 1 - c1 * ax * ax;
    const double r20 = s * ay, r21 = s * ax;
    // In the last row, w = 1 − z/eye with z = r20·x + r21·y. Points turned towards the viewer get
    // w below 1 and grow after the perspective divide.
    const double cx = anchor.x();
    const double cy = anchor.y();
    // Rows of P * R acting on (x - cx, y - cy, 0, 1): x and y from R, depth dropped, w = 1 - z/eye.
    QMatrix4x4 centred(float(r00), float(r01), 0, 0, //
                       float(r10), float(r11), 0, 0, //
                       0, 0, 0, 0,                   //
                       float(-r20 / eye), float(-r21 / eye), 0, 1);
    // Translating, applying centred, then translating back makes the turn pivot about the anchor.
    QMatrix4x4 m;
    m.translate(float(cx), float(cy));
    m *= centred;
    m.translate(float(-cx), float(-cy));
    return m;
}

QPointF glowOffset(double tiltX, double tiltY, double card) {
    // For example, a tilt of 0.5 on a 200-pixel card moves the glow 40 pixels.
    return {tiltX * 0.4 * card, tiltY * 0.4 * card};
}

CaptionLook captionLook(ViewSize size, double card) {
    CaptionLook look;
    double extra = 0;
    switch (size) {
    case ViewSize::small:
        look.titleSize = 9;
        look.artistSize = 7;
        break;
    case ViewSize::medium:
        look.titleSize = 11;
        look.artistSize = 9;
        extra = 3;
        break;
    case ViewSize::big:
        look.titleSize = 13;
        look.artistSize = 11;
        extra = 7;
        break;
    }
    // The caption sits just under half the card's side below its centre, plus a gap that grows
    // with the view size. For example, a medium view with card 200 gives 95 + 19 + 3 = 117.
    look.offsetY = 0.475 * card + 19 + extra;
    look.maxWidth = 1.4 * card;
    return look;
}
