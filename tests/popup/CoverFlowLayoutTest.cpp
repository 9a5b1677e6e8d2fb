/*
 * Tests the cover-flow layout functions with fixed numbers. They cover the card side from view
 * size, window mode, height and tracklist state, and the nine wrap-around slots around the centre.
 * They also cover scale, horizontal offset, blur and perspective by distance, whole-card placement
 * from a CoverFlowState, click classification and caption visibility. Each case compares a
 * computed value with an expected one, with a tolerance where floating-point sums are involved.
 */
#include "popup/CoverFlowLayout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(CoverFlowLayoutTest, CardSideFollowsTheViewAndKeepsItsSizeWhileTheTracklistIsOpen) {
    struct Case {
        ViewSize size;
        WindowMode mode;
        double viewHeight;
        bool trackList;
        double side;
    };
    // At height 216 the small window's side is 172.8, but at 400 it is only 175, so the side stops
    // growing with the height. With the tracklist open the height no longer matters, and a zero
    // height gives a zero side.
    const Case cases[] = {
        {ViewSize::small, WindowMode::window, 216, false, 172.8},
        {ViewSize::small, WindowMode::window, 400, false, 175},
        {ViewSize::medium, WindowMode::window, 276, false, 219},
        {ViewSize::big, WindowMode::windowless, 371, false, 262},
        // The panel has grown to the tracklist frame: the side comes from the normal panel.
        {ViewSize::small, WindowMode::window, 511, true, 172.8},
        {ViewSize::small, WindowMode::windowless, 411, true, 164.8},
        {ViewSize::medium, WindowMode::window, 511, true, 219},
        {ViewSize::medium, WindowMode::windowless, 511, true, 219},
        {ViewSize::big, WindowMode::window, 511, true, 262},
        {ViewSize::big, WindowMode::windowless, 511, true, 262},
        {ViewSize::small, WindowMode::window, 0, false, 0},
    };
    // The streamed inputs name the failing case, because every case is checked inside one test.
    for (const Case& c : cases)
        EXPECT_NEAR(cardSide(c.size, c.mode, c.viewHeight, c.trackList), c.side, 1e-9)
            << int(c.size) << " " << int(c.mode) << " " << c.viewHeight << " " << c.trackList;
}

TEST(CoverFlowLayoutTest, SlotsWrapAroundTheCentre) {
    // Nine slots run from offset -4 to 4 around the rounded centre. The second value wraps into
    // 0..19, and the third keeps the unwrapped position, so offset -4 from centre 3 is position -1
    // and album 19.
    const auto cards = coverFlowSlots(20, 2.5);
    ASSERT_EQ(cards.size(), 9);
    EXPECT_EQ(cards[4], (CoverFlowSlot{0, 3, 3})) << "2.5 rounds away from zero to 3";
    EXPECT_EQ(cards[0], (CoverFlowSlot{-4, 19, -1}));
    EXPECT_EQ(cards[8], (CoverFlowSlot{4, 7, 7}));
    // A negative half rounds to -3, which wraps to album 17 of 20.
    EXPECT_EQ(coverFlowSlots(20, -2.5)[4], (CoverFlowSlot{0, 17, -3}));

    QList<qsizetype> one;
    for (const auto& slot : coverFlowSlots(1, 0))
        one << slot.index;
    EXPECT_EQ(one, QList<qsizetype>(9, 0)) << "one album fills all nine cards";

    QList<qsizetype> three;
    for (const auto& slot : coverFlowSlots(3, 0))
        three << slot.index;
    // With three albums, slot -4 sits at position -4, and -4 mod 3 gives album 2; the indices then
    // cycle 0, 1, 2.
    EXPECT_EQ(three, (QList<qsizetype>{2, 0, 1, 2, 0, 1, 2, 0, 1}));

    EXPECT_TRUE(coverFlowSlots(0, 0).isEmpty());
}

TEST(CoverFlowLayoutTest, SlotScaleAndOffsets) {
    struct Case {
        double d;
        double scale;
        double offset; // in cards
    };
    // Scale falls from 1.1 at the centre to 1 one card out and stays at 0.85 from four cards on.
    // The offset goes 0.75, 0.9, 1.05, 1.18 cards, then 0.13 per card, so six away gives 1.44.
    // Negative distances mirror the offset.
    const Case cases[] = {
        {0, 1.1, 0},     {0.5, 1.05, 0.375}, {1, 1, 0.75},      {-1, 1, -0.75},  {2, 0.97, 0.9},
        {3, 0.92, 1.05}, {4, 0.85, 1.18},    {-4, 0.85, -1.18}, {6, 0.85, 1.44},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(slotScale(c.d), c.scale, 1e-9) << c.d;
        // Offsets scale with the card side, here 200 points.
        EXPECT_NEAR(horizontalOffset(c.d, 200), c.offset * 200, 1e-9) << c.d;
    }
}

TEST(CoverFlowLayoutTest, FarCardsSitAtWholeDistances) {
    // A card half a card from the centre keeps its fractional distance. Farther cards measure from
    // the rounded centre: 6 - round(2.7) = 3 and -1 - round(2.4) = -3.
    EXPECT_DOUBLE_EQ(cardDistance(3, 2.5), 0.5);
    EXPECT_DOUBLE_EQ(cardDistance(6, 2.7), 3) << "3.3 away snaps to the rounded centre";
    EXPECT_DOUBLE_EQ(cardDistance(-1, 2.4), -3);
}

TEST(CoverFlowLayoutTest, ACardOneAwayStandsSquareToTheSide) {
    CoverFlowState state;
    state.position = 0;
    state.card = 200;
    for (bool arrow : {false, true}) {
        state.isArrowMove = arrow;
        // One card out at position 0 gives scale 1, an x offset of 0.75 × 200 = 150 and a rotation
        // of -47 degrees. There is no taper whether or not the move came from an arrow.
        const CardPlacement c = placeCard(1, state);
        EXPECT_DOUBLE_EQ(c.scale, 1);
        EXPECT_DOUBLE_EQ(c.offset.x(), 150);
        EXPECT_DOUBLE_EQ(c.rotation, -47);
        EXPECT_DOUBLE_EQ(c.centrality, 0);
        EXPECT_NEAR(c.taper, 0, 1e-9);
        EXPECT_TRUE(c.innerOnLeft);
    }
    // Only a raised arrowDropplet tapers the neighbour. The card on the left mirrors the rotation
    // and turns its inner edge to the right.
    state.arrowDropplet = 1;
    EXPECT_DOUBLE_EQ(placeCard(1, state).taper, 0.55) << "an arrow move pinches the neighbours";
    EXPECT_DOUBLE_EQ(placeCard(-1, state).rotation, 47);
    EXPECT_FALSE(placeCard(-1, state).innerOnLeft);
}

TEST(CoverFlowLayoutTest, PerCardValues) {
    CoverFlowState state;
    state.card = 200;
    state.position = 0.5;
    const CardPlacement half = placeCard(1, state);
    EXPECT_DOUBLE_EQ(half.distance, 0.5);
    EXPECT_NEAR(half.taper, 0.35, 1e-9);
    EXPECT_NEAR(half.rotation, -35.25, 1e-9) << "1.5 x 0.5 of 47 degrees";
    EXPECT_DOUBLE_EQ(half.perspective, 0.45);
    EXPECT_DOUBLE_EQ(half.z, 95);

    state.position = 0;
    const CardPlacement centre = placeCard(0, state);
    // Cards stand on one base line: (1 - 1.1) x 200 x 0.5 + 5 - 11.
    EXPECT_NEAR(centre.offset.y(), -16, 1e-9);
    // The slot-1 card has scale 1, so the scale term vanishes and 5 - 11 = -6 remains.
    EXPECT_NEAR(placeCard(1, state).offset.y(), -6, 1e-9);
    // confirmAmount moves only the centre card, by 6 points from -16 to -10.
    state.confirmAmount = 1;
    EXPECT_NEAR(placeCard(0, state).offset.y(), -10, 1e-9) << "the confirmed card dips 6 points";
    EXPECT_NEAR(placeCard(1, state).offset.y(), -6, 1e-9);

    // At speed 1 the blur is 2.6 four cards out, 0.4 two out and none at the centre.
    EXPECT_DOUBLE_EQ(sideBlur(4, 1), 2.6);
    EXPECT_DOUBLE_EQ(sideBlur(2, 1), 0.4) << "speed blurs only cards three or more away";
    EXPECT_DOUBLE_EQ(sideBlur(0, 1), 0);
    EXPECT_DOUBLE_EQ(turnPerspective(4), 0.1);
}

TEST(CoverFlowLayoutTest, TheCentreCardFlipsForTheTracklistAndAloneTakesThePointer) {
    CoverFlowState state;
    state.card = 200;
    // With the tracklist open only the centre card flips. At position 2.5, slot 3 is half a card
    // off; at 3.2 it is the centre.
    state.position = 2.5;
    state.trackListOpen = true;
    EXPECT_FALSE(placeCard(3, state).flipped) << "d = 0.5 is not the centre card";
    state.position = 3.2;
    const CardPlacement centre = placeCard(3, state);
    EXPECT_TRUE(centre.flipped);
    // The flipped back is 500 points for a list and 300 for a single track, as the last line
    // shows. It drops its vertical offset and taper, takes the pointer and ignores clicks.
    EXPECT_DOUBLE_EQ(centre.flippedSize, 500);
    EXPECT_DOUBLE_EQ(centre.offset.y(), 0);
    EXPECT_DOUBLE_EQ(centre.taper, 0);
    EXPECT_TRUE(centre.takesPointer);
    EXPECT_EQ(cardClick(centre), CardClick::none);
    EXPECT_FALSE(placeCard(4, state).takesPointer);
    // Once the tracklist is fully shown, the other cards fade out completely while the flipped
    // card stays opaque.
    state.trackListOpacity = 1;
    EXPECT_DOUBLE_EQ(placeCard(4, state).opacity, 0);
    EXPECT_DOUBLE_EQ(centre.opacity, 1);
    state.trackListIsSingleTrack = true;
    EXPECT_DOUBLE_EQ(placeCard(3, state).flippedSize, 300);
}

TEST(CoverFlowLayoutTest, ClicksConfirmTheCentreAndSelectOthersWithinReach) {
    CoverFlowState state;
    state.card = 200;
    state.position = 0;
    struct Case {
        double position;
        qint64 slot;
        CardClick click;
    };
    // The centre confirms up to 0.44 card off and only selects at 0.46, so the cut lies between
    // the two. Cards up to three away select. Four away takes no click, even at position 0.1,
    // where slot 4 still measures four from the rounded centre.
    const Case cases[] = {
        {0, 0, CardClick::confirm}, {0.44, 0, CardClick::confirm}, {0.46, 0, CardClick::select},
        {0, 1, CardClick::select},  {0, -3, CardClick::select},    {0.1, 4, CardClick::none},
        {0, -4, CardClick::none},
    };
    for (const Case& c : cases) {
        state.position = c.position;
        EXPECT_EQ(cardClick(placeCard(c.slot, state)), c.click) << c.position << " " << c.slot;
    }
}

TEST(CoverFlowLayoutTest, CaptionShowsOnlyAtRest) {
    // The first three arguments are the switch, the tracklist and scrolling. The last one must
    // reach 2.85 for the caption to show, so 2.8 hides it.
    EXPECT_TRUE(captionVisible(true, false, false, 3));
    EXPECT_TRUE(captionVisible(true, false, false, 2.85));
    EXPECT_FALSE(captionVisible(true, false, false, 2.8));
    EXPECT_FALSE(captionVisible(true, false, true, 3)) << "scrolling";
    EXPECT_FALSE(captionVisible(true, true, false, 3)) << "tracklist";
    EXPECT_FALSE(captionVisible(false, false, false, 3)) << "switched off";
}

} // namespace
