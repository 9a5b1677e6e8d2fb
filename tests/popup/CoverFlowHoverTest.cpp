/*
 * Checks trackHover, which reads the pointer position and a HoverContext and updates an
 * InspectorTracker: which album is hovered, and the tilt towards the pointer across the card. The
 * zone grows by a margin once entered, scrolling suppresses hovering until the pointer moves, and
 * with the inspector off or no card height nothing is hovered.
 */
#include "popup/CoverFlowHover.h"
#include "popup/InspectorTracker.h"

#include <gtest/gtest.h>

namespace {

// A 500 x 300 view with 200-point cards: the centre card's middle is at (250, 134).
HoverContext context() {
    // Centre album "a", with the inspector both set on and available.
    HoverContext c;
    c.view = QSizeF(500, 300);
    c.card = 200;
    c.hasAlbums = true;
    c.inspectorSetting = true;
    c.inspectorModule = true;
    c.currentAlbumID = QStringLiteral("a");
    return c;
}

TEST(CoverFlowHoverTest, HoversTheCentreCardAndTiltsTowardsThePointer) {
    InspectorTracker inspector;
    // (300, 184) is 50 points right of and 50 below the middle, half of the 100-point half side,
    // so both tilts are 0.5.
    trackHover(inspector, QPointF(300, 184), context());
    EXPECT_TRUE(inspector.isEnabled());
    EXPECT_EQ(inspector.hoveredAlbumID(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(inspector.tiltX(), 0.5);
    EXPECT_DOUBLE_EQ(inspector.tiltY(), 0.5);

    // 105 points from the middle is past the card's edge at 100 but within the 6-point margin,
    // with the tilt held at 1.
    trackHover(inspector, QPointF(355, 134), context());
    EXPECT_EQ(inspector.hoveredAlbumID(), QStringLiteral("a"))
        << "once entered, the zone reaches 6 points further";
    EXPECT_DOUBLE_EQ(inspector.tiltX(), 1);
    // 107 is past 106, so the hover ends and the tilt returns to 0.
    trackHover(inspector, QPointF(357, 134), context());
    EXPECT_FALSE(inspector.hoveredAlbumID());
    EXPECT_EQ(inspector.tiltX(), 0);
    trackHover(inspector, QPointF(355, 134), context());
    EXPECT_FALSE(inspector.hoveredAlbumID()) << "not yet entered: the zone is the card";

    trackHover(inspector, QPointF(250, 134), context());
    trackHover(inspector, std::nullopt, context());
    EXPECT_FALSE(inspector.hoveredAlbumID()) << "left the view";
}

TEST(CoverFlowHoverTest, ScrollingSuppressesUntilThePointerMovesFivePoints) {
    InspectorTracker inspector;
    HoverContext scrolling = context();
    scrolling.isScrolling = true;
    trackHover(inspector, QPointF(250, 134), context());
    trackHover(inspector, QPointF(250, 134), scrolling);
    EXPECT_FALSE(inspector.hoveredAlbumID());
    // Movement is counted as |dx| + |dy|: 2 + 2 = 4 here and 3 + 2 = 5 on the next call.
    trackHover(inspector, QPointF(252, 136), context());
    EXPECT_FALSE(inspector.hoveredAlbumID()) << "4 points from where scrolling found it";
    trackHover(inspector, QPointF(253, 136), context());
    EXPECT_EQ(inspector.hoveredAlbumID(), QStringLiteral("a"));
}

TEST(CoverFlowHoverTest, TheBackOfAnOpenTracklistIsTheReferenceCard) {
    InspectorTracker inspector;
    HoverContext open = context();
    open.trackListOpen = true;
    // At y 150, the view's middle height, the back gives no vertical tilt, while x 500 still
    // hovers at full horizontal tilt.
    trackHover(inspector, QPointF(250 + 250, 150), open);
    EXPECT_EQ(inspector.hoveredAlbumID(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(inspector.tiltX(), 1);
    EXPECT_DOUBLE_EQ(inspector.tiltY(), 0);
}

TEST(CoverFlowHoverTest, SwitchedOffOrWithoutCardsNothingIsHovered) {
    InspectorTracker inspector;
    trackHover(inspector, QPointF(250, 134), context());
    HoverContext off = context();
    off.inspectorSetting = false;
    trackHover(inspector, QPointF(250, 134), off);
    EXPECT_FALSE(inspector.isEnabled());
    EXPECT_FALSE(inspector.hoveredAlbumID());

    HoverContext flat = context();
    flat.card = 0;
    flat.view = QSizeF(500, 0);
    trackHover(inspector, QPointF(250, 0), flat);
    EXPECT_FALSE(inspector.hoveredAlbumID()) << "a view without height has no card to hover";
    EXPECT_EQ(inspector.tiltX(), 0);
}

} // namespace
