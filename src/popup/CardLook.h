#pragma once

#include "model/Enumerations.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>

// How one card is drawn: its border and shadow, its scale and 3D turn, the hover glow, and the
// caption under the centre card. Amounts (0...1) are the animated forms of Booleans.

struct CardFace {
    double borderAlpha = 0;
    double shadowAlpha = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
};
CardFace cardFace(double centrality, double hoverAmount);

// The card's scale: the slot scale, larger while hovered, pressed while its album is confirmed.
double cardScale(double baseScale, double hoverAmount, double confirmAmount);

// A turn given as a rotation vector in degrees: rx about the horizontal axis (positive brings the
// bottom edge towards the viewer), ry about the vertical axis (positive brings the right edge).
struct CardTurn {
    double rx = 0;
    double ry = 0;
    [[nodiscard]] double angle() const;
};
CardTurn cardTurn(double hoverAmount, double tiltX, double tiltY, double centrality,
                  double baseAngle, double xTilt = 6);

// How far the eye stands from an item `size` big seen with `perspective` (0...1, larger is
// stronger).
double eyeDistance(QSizeF size, double perspective);

// The matrix of an item turned by `turn` about `anchor` (item coordinates) and projected from
// `eye` points away. Depth is flattened so that stacking, clipping and hit testing stay
// two-dimensional.
QMatrix4x4 turnMatrix(const CardTurn& turn, QPointF anchor, double eye);

// A scale about `anchor`.
QMatrix4x4 scaleMatrix(double scale, QPointF anchor);

QPointF glowOffset(double tiltX, double tiltY, double card);

struct CaptionLook {
    double titleSize = 0;
    double artistSize = 0;
    double offsetY = 0; // below the view's centre
    double maxWidth = 0;
};
CaptionLook captionLook(ViewSize size, double card);
