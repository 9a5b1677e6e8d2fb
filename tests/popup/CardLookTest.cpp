/*
 * Checks the card-look formulas: face border and shadow by centrality and hover, scale, turn
 * angles and their perspective matrix, caption sizes per view size, and the glow offset.
 */
#include "popup/CardLook.h"

#include <QVector3D>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(CardLookTest, BorderAndShadowBrightenTowardsTheCentre) {
    // cardFace(1, 0) is the resting centre card and cardFace(0, 0) a side card; hover lowers the
    // shadow alpha from 0.55 to 0.5.
    const CardFace centre = cardFace(1, 0);
    EXPECT_NEAR(centre.borderAlpha, 0.22, 1e-9);
    EXPECT_NEAR(centre.shadowAlpha, 0.55, 1e-9);
    EXPECT_NEAR(centre.shadowRadius, 18, 1e-9);
    EXPECT_NEAR(centre.shadowOffsetY, 10, 1e-9);
    const CardFace side = cardFace(0, 0);
    EXPECT_NEAR(side.borderAlpha, 0.08, 1e-9);
    EXPECT_NEAR(side.shadowAlpha, 0, 1e-9);
    EXPECT_NEAR(cardFace(1, 1).shadowAlpha, 0.5, 1e-9) << "hovered";
}

TEST(CardLookTest, ScaleGrowsWhenHoveredAndPressesWhenConfirmed) {
    // A scale of 1.1 stays 1.1 at rest, grows by 3% to 1.133 when hovered and shrinks by 7% to
    // 1.023 when confirmed.
    EXPECT_NEAR(cardScale(1.1, 0, 0), 1.1, 1e-9);
    EXPECT_NEAR(cardScale(1.1, 1, 0), 1.133, 1e-9);
    EXPECT_NEAR(cardScale(1.1, 0, 1), 1.023, 1e-9);
}

TEST(CardLookTest, TurnVectorAndAngle) {
    const CardTurn rest = cardTurn(0, 0.5, -1, 1, -20);
    EXPECT_NEAR(rest.rx, 6, 1e-9);
    EXPECT_NEAR(rest.ry, -20, 1e-9);
    // 0.5^4 = 0.0625 of the resting rx of 6.
    EXPECT_NEAR(cardTurn(0, 0, 0, 0.5, 0).rx, 6 * 0.0625, 1e-9) << "the tilt fades as c^4";
    const CardTurn hovered = cardTurn(1, 1, -1, 1, -20);
    EXPECT_NEAR(hovered.rx, -10, 1e-9);
    EXPECT_NEAR(hovered.ry, 12, 1e-9);
    // angle is the length of (rx, ry): a 3-4-5 triangle gives 5.
    EXPECT_NEAR((CardTurn{3, 4}).angle(), 5, 1e-9);
    EXPECT_NEAR(CardTurn{}.angle(), 0, 1e-9);
}

TEST(CardLookTest, ATurnedCardShowsItsNearEdgeTallerAndStaysFlat) {
    const QPointF centre(100, 100);
    const double eye = eyeDistance(QSizeF(200, 200), 0.5);
    EXPECT_DOUBLE_EQ(eye, 400);
    // A card right of the centre turns by -47 degrees: its left (inner) edge comes closer.
    const QMatrix4x4 m = turnMatrix({0, -47}, centre, eye);
    const auto height = [&](double x) {
        return m.map(QPointF(x, 200)).y() - m.map(QPointF(x, 0)).y();
    };
    EXPECT_GT(height(0), 200);
    EXPECT_LT(height(200), 200);
    // A point's depth is zeroed, so only its x and y carry the turn.
    EXPECT_EQ(m.map(QVector3D(30, 40, 0)).z(), 0) << "depth is flattened";
    const QPointF middle = m.map(centre);
    // The centre stays where it is under the turn.
    EXPECT_NEAR(middle.x(), 100, 1e-4);
    EXPECT_NEAR(middle.y(), 100, 1e-4);
    // Tipped forwards by a positive turn about the horizontal axis: the bottom edge is wider.
    const QMatrix4x4 tipped = turnMatrix({6, 0}, centre, eye);
    const double bottom = tipped.map(QPointF(200, 200)).x() - tipped.map(QPointF(0, 200)).x();
    const double top = tipped.map(QPointF(200, 0)).x() - tipped.map(QPointF(0, 0)).x();
    EXPECT_GT(bottom, top);
}

TEST(CardLookTest, CaptionByViewSize) {
    struct Case {
        ViewSize size;
        double title;
        double artist;
        double extra;
    };
    for (const Case& c : {Case{ViewSize::small, 9, 7, 0}, Case{ViewSize::medium, 11, 9, 3},
                          Case{ViewSize::big, 13, 11, 7}}) {
        const CaptionLook look = captionLook(c.size, 200);
        // Offsets are 95 + 19 plus 0, 3 or 7 by size; the width limit is 280 for a 200-point card
        // in every size.
        EXPECT_EQ(look.titleSize, c.title);
        EXPECT_EQ(look.artistSize, c.artist);
        EXPECT_NEAR(look.offsetY, 95 + 19 + c.extra, 1e-9);
        EXPECT_NEAR(look.maxWidth, 280, 1e-9);
    }
}

TEST(CardLookTest, GlowFollowsThePointer) {
    // (80, -40) is the pointer's (1, -0.5) times 0.4 of the 200-point size.
    EXPECT_EQ(glowOffset(1, -0.5, 200), QPointF(80, -40));
}

} // namespace
