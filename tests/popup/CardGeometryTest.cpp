/*
 * Checks cardGeometry, which turns one card's placement and the shared scene into the front's
 * position and opacity, the hover it takes, and the back's position, size and glow.
 */
#include "popup/CardGeometry.h"

#include <gtest/gtest.h>

namespace {

// The small window's flow: 474 x 216, cards 172.8 points wide.
CardScene smallFlow() {
    // Hover 1 and a tilt of (0.5, -0.25) are shared by every case; only the centre card at rest
    // shows the hover.
    CardScene scene;
    scene.view = QSizeF(474, 216);
    scene.side = 172.8;
    scene.hover = 1;
    scene.tiltX = 0.5;
    scene.tiltY = -0.25;
    return scene;
}

// Fills in a placement: centrality 1 only at distance 0, flipped once flip passes 0, and a back
// size of 300.
CardPlacement placed(double distance, QPointF offset, double opacity = 1, double flip = 0) {
    CardPlacement place;
    place.distance = distance;
    place.offset = offset;
    place.opacity = opacity;
    place.flip = flip;
    place.flipped = flip > 0;
    place.flippedSize = 300;
    place.scale = 1;
    place.centrality = distance == 0 ? 1 : 0;
    return place;
}

TEST(CardGeometryTest, WhereTheCardAndItsBackStand) {
    // Position is the card centred in the view plus its offset: (474 - 172.8) / 2 = 150.6 and (216
    // - 172.8) / 2 = 21.6, so an offset of (0, -15) gives (150.6, 6.6). The back is shown only for
    // the centre card fully turned with the tracklist open, and it is centred on the view: 237 -
    // 150 + 10 = 97 and 108 - 150 = -42.
    const struct {
        const char* name;
        CardPlacement place;
        bool trackListOpen;
        QPointF position;
        double frontOpacity;
        double hover;
        bool backShown;
        QPointF backPosition;
        double backGlowOpacity;
    } cases[] = {
        {"centre at rest", placed(0, {0, -15}), false, {150.6, 6.6}, 1, 1, false, {}, 0},
        {"side card", placed(1, {130, 0}, 0.8), false, {280.6, 21.6}, 0.8, 0, false, {}, 0},
        {"turning over", placed(0, {0, 0}, 1, 0.25), true, {150.6, 21.6}, 0.75, 0, false, {}, 0},
        {"turned over", placed(0, {10, 0}, 1, 1), true, {160.6, 21.6}, 0, 0, true, {97, -42}, 1},
        {"closing", placed(0, {0, 0}, 1, 1), false, {150.6, 21.6}, 0, 0, false, {}, 0},
        {"side card turned", placed(1, {130, 0}, 1, 1), true, {280.6, 21.6}, 0, 0, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardScene scene = smallFlow();
        scene.trackListOpen = c.trackListOpen;
        const CardGeometry geometry = cardGeometry(c.place, scene);
        EXPECT_NEAR(geometry.position.x(), c.position.x(), 1e-9);
        EXPECT_NEAR(geometry.position.y(), c.position.y(), 1e-9);
        EXPECT_DOUBLE_EQ(geometry.frontOpacity, c.frontOpacity);
        EXPECT_DOUBLE_EQ(geometry.hover, c.hover);
        EXPECT_EQ(geometry.backShown, c.backShown);
        EXPECT_NEAR(geometry.backPosition.x(), c.backPosition.x(), 1e-9);
        EXPECT_NEAR(geometry.backPosition.y(), c.backPosition.y(), 1e-9);
        EXPECT_DOUBLE_EQ(geometry.backSize, c.backShown ? 300 : 0);
        EXPECT_DOUBLE_EQ(geometry.backGlowOpacity, c.backGlowOpacity);
        // The glow (60, -30) is the tilt (0.5, -0.25) times 120, that is 0.4 of the 300-point
        // back.
        EXPECT_EQ(geometry.backGlow, c.backShown ? QPointF(60, -30) : QPointF());
    }
}

// A confirm presses the centre card only; the back tilts to the pointer only while hovered.
TEST(CardGeometryTest, ConfirmAndHoverMoveOnlyTheirCards) {
    CardScene resting = smallFlow();
    CardScene pressed = resting;
    pressed.confirm = 1;
    const CardPlacement centre = placed(0, {0, 0});
    const CardPlacement side = placed(1, {130, 0});
    EXPECT_NE(cardGeometry(centre, pressed).front, cardGeometry(centre, resting).front);
    // The side card's front is unchanged by the press.
    EXPECT_EQ(cardGeometry(side, pressed).front, cardGeometry(side, resting).front);

    resting.trackListOpen = true;
    CardScene away = resting;
    away.hover = 0;
    const CardPlacement back = placed(0, {0, 0}, 1, 1);
    // Hover alone changes the back's frame.
    EXPECT_NE(cardGeometry(back, resting).back, cardGeometry(back, away).back);
}

} // namespace
