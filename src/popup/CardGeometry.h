#pragma once

#include "popup/CardLook.h"
#include "popup/CoverFlowLayout.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>

// What a card's geometry depends on besides its placement: the view, the card side and the
// displayed amounts at this frame.
struct CardScene {
    QSizeF view;
    double side = 0;
    double hover = 0; // of the current album, eased
    double tiltX = 0;
    double tiltY = 0;
    double confirm = 0;
    bool trackListOpen = false;
};

// Where one card stands and how it is turned at one frame, with the back it turns over into.
struct CardGeometry {
    QPointF position; // of the front's top left corner in the view
    QMatrix4x4 front;
    double frontOpacity = 0;
    double hover = 0; // the share of the hover the front shows
    CardFace face;
    QPointF glow;
    bool backShown = false;
    QPointF backPosition;
    double backSize = 0;
    QMatrix4x4 back;
    double backGlowOpacity = 0;
    QPointF backGlow;
};

CardGeometry cardGeometry(const CardPlacement& place, const CardScene& scene);
