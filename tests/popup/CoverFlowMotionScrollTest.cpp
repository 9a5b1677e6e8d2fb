// Touchpad and wheel scrolling.
#include "CoverFlowMotionFixture.h"

#include <functional>
#include <limits>

namespace {

TEST_F(CoverFlowMotionTest, TouchpadRateVelocityAndAxisLock) {
    struct Row {
        const char* name;
        QList<Event> events;
        double position;
        double scrollSpeed;
        double direction;
    };
    // The positions add up event by event. A delta of d points moves d/60 cards at full rate, or a
    // third of that before the peak is high enough. Negative deltas move right, so -60 gives +1/3
    // with direction 1, and 90 gives -0.5 with direction -1. The fast row is 1/3 from its first
    // event plus one whole card from its second.
    const Row rows[] = {
        // No velocity yet and peak 0: a third of a card per 60 points, speed untouched.
        {"first event", {pad(0ms, began, -60)}, 1.0 / 3, 0, 1},
        {"first event leftwards", {pad(0ms, began, 90)}, -0.5, 0, -1},
        // 30 cards per second lifts the peak over 3: full rate from then on, speed capped at 1.
        {"fast second event", {pad(0ms, began, -60), pad(10ms, changed, -60)}, 4.0 / 3, 1, 1},
        // 0.3 cards per second: still a third.
        {"slow gesture", {pad(0ms, began, -6), pad(100ms, changed, -6)}, 0.2 / 3, 0.02, 1},
        // Mostly horizontal at first: vertical travel is ignored until the next began.
        {"horizontal lock",
         {pad(0ms, began, -30, -10), pad(100ms, changed, 0, -600), pad(10ms, changed, 0, -600)},
         0.5 / 3,
         0,
         1},
        {"lock taken at the first movement",
         {pad(0ms, began, 0, 0), pad(100ms, changed, 0, 12), pad(100ms, changed, -600, 0)},
         -0.2 / 3,
         0.028,
         -1},
        {"new gesture locks anew",
         {pad(0ms, began, -30, -10), pad(1000ms, began, 10, -30)},
         0.5 / 3 + 0.5 / 3,
         0,
         1},
        // Without any phase the larger delta counts and nothing is locked.
        {"no phase", {pad(0ms, none, 6, -30), pad(10ms, none, -60, 30)}, 0.5 / 3 + 1, 1, 1},
    };
    // A fresh rig per row keeps one row's peak and axis lock from reaching the next. In the
    // first-movement row the began carries no movement, so the 12-point vertical event takes the
    // lock: 12/60/3 = 0.2/3 card to the left, and the 600-point horizontal event is ignored.
    // Without phases the larger delta wins per event: -30 vertical gives 0.5/3, then -60
    // horizontal gives a full card.
    for (const Row& row : rows) {
        Rig rig;
        rig.play(row.events);
        EXPECT_NEAR(rig.host.at, row.position, 1e-9) << row.name;
        EXPECT_NEAR(rig.motion.scrollSpeed(), row.scrollSpeed, 1e-9) << row.name;
        // Touchpad movement sets both position and speed at once, with no animation curve.
        EXPECT_EQ(rig.motion.scrollSpeedAnimation(), AnimationSpec::none()) << row.name;
        EXPECT_EQ(rig.motion.scrollDirection(), row.direction) << row.name;
        EXPECT_EQ(rig.host.lastCurve, AnimationSpec::none()) << row.name;
    }
}

TEST_F(CoverFlowMotionTest, WheelStepsAreThrottledAndLandOnWholeCards) {
    struct Row {
        const char* name;
        double start;
        QList<Event> events;
        double position;
    };
    // A wheel step starts from the rounded position and moves one card whatever the delta's size.
    // 4.4 rounds to 4, so a downward step lands on 3. 2.5 rounds to 3, and a delta of 3 still ends
    // on 2. In (-2, 1) the horizontal delta is larger, and -2 moves one card right.
    const Row rows[] = {
        {"from 4.4 down", 4.4, {wheel(0ms, 0, 1)}, 3},
        {"from 4.4 up", 4.4, {wheel(0ms, 0, -1)}, 5},
        {"from 2.5 down", 2.5, {wheel(0ms, 0, 3)}, 2},
        {"horizontal only when larger", 0, {wheel(0ms, -2, 1)}, 1},
        {"no delta", 4.4, {wheel(0ms, 0, 0)}, 4.4},
        // A burst within 0.05 s is one step; the next step counts from the accepted one.
        {"burst", 0, {wheel(0ms, 0, 1), wheel(30ms, 0, 1), wheel(19ms, 0, 1)}, -1},
        {"after 0.05 s", 0, {wheel(0ms, 0, 1), wheel(30ms, 0, 1), wheel(20ms, 0, 1)}, -2},
        {"dropped steps do not restart the wait",
         0,
         {wheel(0ms, 0, 1), wheel(40ms, 0, 1), wheel(40ms, 0, 1), wheel(40ms, 0, 1)},
         -2},
    };
    // In the dropped-steps row, the events at 40 and 120 ms come under 50 ms after an accepted
    // step and are dropped. The one at 80 ms is 80 ms after the first and counts, so the row ends
    // at -2.
    for (const Row& row : rows) {
        Rig rig;
        rig.host.at = row.start;
        rig.play(row.events);
        EXPECT_DOUBLE_EQ(rig.host.at, row.position) << row.name;
        // The zero-delta row sets no position, so only rows that moved have a curve to check.
        if (row.position != row.start) {
            EXPECT_EQ(rig.host.lastCurve, AnimationSpec::easeOut(0.25)) << row.name;
        }
    }
}

TEST_F(CoverFlowMotionTest, WheelSpeedHoldsThenDecays) {
    // A wheel step raises the speed to 0.5 and holds it for 350 ms from the accepted step. The
    // dropped event at 30 ms does not extend the hold: at 349 ms the speed is still 0.5, and at
    // 350 ms it eases to 0 over 1 s.
    play({wheel(0ms, 0, 1)});
    EXPECT_EQ(motion.scrollSpeed(), 0.5);
    play({wheel(30ms, 0, 1)}); // dropped: the decay is not pushed back
    scheduler.advance(319ms);
    EXPECT_EQ(motion.scrollSpeed(), 0.5);
    scheduler.advance(1ms);
    EXPECT_EQ(motion.scrollSpeed(), 0);
    EXPECT_EQ(motion.scrollSpeedAnimation(), AnimationSpec::easeOut(1.0));
    EXPECT_EQ(motion.scrollDirection(), 1) << "a wheel step leaves the direction alone";
}

TEST_F(CoverFlowMotionTest, GestureEndsInASnap) {
    struct Row {
        const char* name;
        QList<Event> events;
        Milliseconds snapDelay; // after the last event
        double target;
        AnimationSpec curve;
    };
    // Each slowing event keeps 0.7 of the velocity. From 21 cards per second, four events leave 21
    // × 0.7^4 ≈ 5.04 and five leave about 3.53. The slow rows end near 0.23 and 0.53 cards, and
    // the fling-less row snaps to round(4/3) = 1.
    const Row rows[] = {
        // Peak 0.3 cards per second: the nearest card, soon and quickly.
        {"slow",
         {pad(0ms, began, -6), pad(100ms, changed, -36), pad(100ms, ended, 0)},
         20ms,
         0,
         AnimationSpec::easeOut(0.05)},
        {"slow past the middle",
         {pad(0ms, began, -60), pad(100ms, changed, -36), pad(100ms, ended, 0)},
         20ms,
         1,
         AnimationSpec::easeOut(0.05)},
        // Ends at 21 cards per second: 0.1 x 21 clamped to 1 carries it one card further.
        {"fast fling", fastSwipe(0), 150ms, 2, AnimationSpec::easeOut(0.1)},
        // 0.1 x 5.04: just past 0.5, still a fling.
        {"fling at 0.504", fastSwipe(4), 150ms, 2, AnimationSpec::easeOut(0.1)},
        // 0.1 x 3.53: no fling, the nearest card.
        {"no fling at 0.353", fastSwipe(5), 150ms, 1, AnimationSpec::easeOut(0.1)},
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.play(row.events);
        const double before = rig.host.at;
        // Stopping 1 ms short of the delay shows that the snap does not come early.
        rig.scheduler.advance(row.snapDelay - 1ms);
        EXPECT_EQ(rig.host.at, before) << row.name << ": snapped early";
        rig.scheduler.advance(1ms);
        EXPECT_EQ(rig.host.at, row.target) << row.name;
        EXPECT_EQ(rig.host.lastCurve, row.curve) << row.name;
        // A snap clears velocity, peak and speed, and the speed then fades over 1 s.
        EXPECT_EQ(rig.motion.scrollVelocity(), 0) << row.name;
        EXPECT_EQ(rig.motion.peakScrollVelocity(), 0) << row.name;
        EXPECT_EQ(rig.motion.scrollSpeed(), 0) << row.name;
        EXPECT_EQ(rig.motion.scrollSpeedAnimation(), AnimationSpec::easeOut(1.0)) << row.name;
    }
}

TEST_F(CoverFlowMotionTest, MomentumPostponesTheSnapUntilItEnds) {
    play(fastSwipe(0));
    // A momentum began 100 ms after the end, before the 150 ms snap, cancels that snap. The began
    // alone does not make momentum active.
    play({pad(100ms, none, -60, 0, began)});
    scheduler.advance(1s);
    EXPECT_FALSE(motion.isMomentumActive());
    EXPECT_NE(host.at, std::round(host.at)) << "the momentum cancelled the snap";

    // Momentum is active only from its changed phase to its end, and a new snap follows 150 ms
    // after the end.
    play({pad(10ms, none, -30, 0, changed)});
    EXPECT_TRUE(motion.isMomentumActive());
    play({pad(10ms, none, 0, 0, ended)});
    EXPECT_FALSE(motion.isMomentumActive());
    scheduler.advance(150ms);
    EXPECT_EQ(host.at, std::round(host.at));
}

TEST_F(CoverFlowMotionTest, OneTickPerEventHoweverManyCardsPass) {
    struct Row {
        const char* name;
        std::function<void(CoverFlowMotion&)> move;
        int ticks;
    };
    // -900 points at a third of the rate is 900/60/3 = 5 cards, yet only one tick plays. -36
    // points moves 0.2 card and crosses no card, so it plays none. A track prefetch accompanies
    // each tick, and lastClickIndex follows the current index in every row.
    const Row rows[] = {
        {"five cards in one touchpad event",
         [](CoverFlowMotion& m) {
             m.scroll({true, began, none, -900, 0});
         },
         1},
        {"a fifth of a card",
         [](CoverFlowMotion& m) {
             m.scroll({true, began, none, -36, 0});
         },
         0},
        {"select far away", [](CoverFlowMotion& m) { m.select(5); }, 1},
        {"select the centre", [](CoverFlowMotion& m) { m.select(0); }, 0},
        {"arrow step", [](CoverFlowMotion& m) { m.step(1); }, 1},
        {"wheel step",
         [](CoverFlowMotion& m) {
             m.scroll({false, none, none, 0, -1});
         },
         1},
    };
    for (const Row& row : rows) {
        Rig rig;
        row.move(rig.motion);
        EXPECT_EQ(rig.host.ticks, row.ticks) << row.name;
        EXPECT_EQ(rig.host.trackPrefetches, row.ticks) << row.name;
        EXPECT_EQ(rig.motion.lastClickIndex(), rig.host.currentIndex()) << row.name;
    }
}

TEST_F(CoverFlowMotionTest, DeltasThatAreNotFiniteAreIgnored) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const bool precise : {true, false}) {
        // Infinite and NaN deltas, on either axis and for both touchpad and wheel, leave the
        // position untouched even a second later, so no snap follows either.
        for (const auto& [dx, dy] : {std::pair{inf, 0.0}, {-inf, 0.0}, {0.0, nan}, {nan, -30.0}}) {
            Rig rig;
            rig.host.at = 2;
            rig.play({{0ms, ScrollInput{precise, precise ? began : none, none, dx, dy}}});
            rig.scheduler.advance(1s);
            EXPECT_EQ(rig.host.at, 2) << precise << " " << dx << " " << dy;
            EXPECT_EQ(rig.host.positionSets, 0) << precise << " " << dx << " " << dy;
            EXPECT_FALSE(rig.motion.isScrolling());
        }
    }
}

} // namespace
