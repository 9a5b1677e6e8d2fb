// Snapping, settling, selecting and arrow steps.
#include "CoverFlowMotionFixture.h"

#include <limits>

namespace {

TEST(NearestCopy, TakesTheShorterWayRoundTheList) {
    struct Row {
        qsizetype count;
        double position;
        double index;
        double expected;
    };
    // Index 8 of ten albums has copies at -12, -2 and 8; from -3.2 the nearest is -2. With five
    // albums, index 3 from 0 goes to -2, two away rather than three. At -14.6, index 4 goes to
    // -16, 1.4 away, rather than -6. A tie at exactly half the list, or a position that is not
    // finite, returns the index itself.
    const Row rows[] = {
        {10, -3.2, 8, -2},
        {10, 0, 8, -2},
        {10, 0, 3, 3},
        {10, 23, 1, 21},
        {5, 0, 3, -2},
        {5, 0, 2, 2},
        {10, -14.6, 4, -16},
        {1, 7.3, 0, 7},
        // Exactly half a list away either way: the card stays where it is.
        {10, 5, 0, 0},
        {10, -5, 0, 0},
        {10, 1e12 + 2, 3, 1e12 + 3},
        {10, std::numeric_limits<double>::infinity(), 3, 3},
        {10, -std::numeric_limits<double>::infinity(), 3, 3},
        {10, std::numeric_limits<double>::quiet_NaN(), 3, 3},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(nearestCopy(row.index, row.position, row.count), row.expected)
            << row.count << " albums at " << row.position << ", index " << row.index;
}

TEST_F(CoverFlowMotionTest, SettleSoundOnlyAfterALongSnapThatKeepsItsCentre) {
    struct Row {
        const char* name;
        double start;
        bool stepMeanwhile;
        int sounds;
    };
    // Each row snaps to 2 from its start. A snap of 0.25 card makes the settle sound 350 ms later,
    // but one of 0.1875 does not. A step before settling moves the centre and silences the sound.
    const Row rows[] = {
        {"0.25 card", 2.25, false, 1},
        {"0.25 card the other way", 1.75, false, 1},
        {"0.1875 card", 2.1875, false, 0},
        {"0.1875 card the other way", 1.8125, false, 0},
        {"centre changed before it settled", 2.25, true, 0},
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.host.at = row.start;
        rig.play({pad(0ms, ended, 0)}); // snap after 0.02 s: the gesture was slow
        rig.scheduler.advance(20ms);
        ASSERT_EQ(rig.host.at, 2) << row.name;
        if (row.stepMeanwhile) {
            rig.scheduler.advance(100ms);
            rig.motion.step(1);
        }
        // With a step, the 100 ms already waited is subtracted, so both checks fall 349 and 350 ms
        // after the snap.
        rig.scheduler.advance(349ms - (row.stepMeanwhile ? 100ms : 0ms));
        EXPECT_EQ(rig.host.settleSounds, 0) << row.name;
        rig.scheduler.advance(1ms);
        EXPECT_EQ(rig.host.settleSounds, row.sounds) << row.name;
    }
}

TEST_F(CoverFlowMotionTest, SettleEndsScrollingAndTheArrowLook) {
    host.at = 3;
    motion.step(1);
    EXPECT_TRUE(motion.isScrolling());
    EXPECT_TRUE(motion.isArrowMove());
    scheduler.advance(300ms);
    // The select comes 300 ms after the step. The settle therefore lands 350 ms after the select
    // rather than after the step, and the select also clears isArrowMove.
    motion.select(7); // re-arms the settle
    EXPECT_FALSE(motion.isArrowMove());
    scheduler.advance(349ms);
    EXPECT_TRUE(motion.isScrolling());
    EXPECT_EQ(host.settled, 0);
    scheduler.advance(1ms);
    EXPECT_FALSE(motion.isScrolling());
    EXPECT_EQ(host.settled, 1);
}

TEST_F(CoverFlowMotionTest, SelectGoesToTheNearestCopy) {
    host.at = -3.2;
    // From -3.2 the copy of index 8 at -2 is nearer than the one at -12, and moving up sets
    // direction 1. Index 7 from -2 is at -3, one step down.
    motion.select(8);
    EXPECT_EQ(host.at, -2);
    EXPECT_EQ(host.lastCurve, AnimationSpec::easeOut(0.15));
    EXPECT_EQ(motion.scrollDirection(), 1);
    motion.select(7);
    EXPECT_EQ(host.at, -3);
    EXPECT_EQ(motion.scrollDirection(), -1);
}

TEST_F(CoverFlowMotionTest, ArrowStepsWithAndWithoutMomentum) {
    host.at = 4.2;
    // An arrow step starts from the rounded position 4 and lands on 3 with a spring. arrowDropplet
    // rises at once with an ease-in and falls back 90 ms later with an ease-out.
    motion.step(-1);
    EXPECT_EQ(host.at, 3);
    EXPECT_EQ(host.lastCurve, AnimationSpec::spring(0.18, 0.7));
    EXPECT_TRUE(motion.isArrowMove());
    EXPECT_EQ(motion.scrollDirection(), -1);
    EXPECT_EQ(motion.arrowDropplet(), 1);
    EXPECT_EQ(motion.arrowDroppletAnimation(), AnimationSpec::easeIn(0.09));
    scheduler.advance(89ms);
    EXPECT_EQ(motion.arrowDropplet(), 1);
    scheduler.advance(1ms);
    EXPECT_EQ(motion.arrowDropplet(), 0);
    EXPECT_EQ(motion.arrowDroppletAnimation(), AnimationSpec::easeOut(0.09));

    // A touchpad swipe to the left; its momentum runs when the arrow is pressed.
    scheduler.advance(1s);
    // Positive deltas move left, so this swipe sets direction -1, and its momentum is still
    // running when the arrow is pressed.
    play({pad(0ms, began, 60), pad(10ms, changed, 60), pad(10ms, ended, 0),
          pad(10ms, none, 30, 0, began), pad(10ms, none, 30, 0, changed)});
    ASSERT_TRUE(motion.isMomentumActive());
    ASSERT_EQ(motion.scrollDirection(), -1);
    const QList<Value> before = host.changes;
    const qsizetype centre = host.currentIndex();
    // During momentum a step still moves the centre one album, but with a 0.25 s ease-out, without
    // the arrow look, and without announcing any value.
    motion.step(1);
    EXPECT_EQ(host.currentIndex(), (centre + 1) % host.count);
    EXPECT_EQ(host.lastCurve, AnimationSpec::easeOut(0.25));
    EXPECT_FALSE(motion.isArrowMove());
    EXPECT_EQ(motion.scrollDirection(), -1);
    EXPECT_EQ(motion.arrowDropplet(), 0);
    EXPECT_EQ(host.changes, before) << "nothing published changed";
}

TEST_F(CoverFlowMotionTest, StopEndsEveryMotionOnAWholeCard) {
    play(fastSwipe(0));
    // Setting 2.6 by hand after the swipe shows that stop rounds whatever position the host holds,
    // here to 3 at once.
    host.at = 2.6;
    motion.stop();
    EXPECT_EQ(host.at, 3);
    EXPECT_EQ(host.lastCurve, AnimationSpec::none());
    EXPECT_FALSE(motion.isScrolling());
    EXPECT_EQ(motion.scrollSpeed(), 0);
    EXPECT_EQ(motion.scrollVelocity(), 0);
    scheduler.advance(1s);
    EXPECT_EQ(host.at, 3) << "no snap after a stop";
    EXPECT_EQ(host.settled, 0) << "no settle after a stop";
}

TEST_F(CoverFlowMotionTest, NothingHappensWithoutAlbums) {
    host.count = 0;
    host.at = 0.4;
    // With zero albums, swipes, wheel steps, momentum, select and step all do nothing: no position
    // is set, and there is no signal, sound, prefetch or settle.
    play(fastSwipe(0));
    play({wheel(1s, 0, 1), pad(10ms, none, 30, 0, changed)});
    motion.select(3);
    motion.step(1);
    scheduler.advance(1s);
    EXPECT_EQ(host.at, 0.4);
    EXPECT_EQ(host.positionSets, 0);
    EXPECT_TRUE(host.changes.isEmpty());
    EXPECT_FALSE(motion.isMomentumActive());
    EXPECT_EQ(host.ticks + host.artworkPrefetches + host.loadMoreChecks + host.settled, 0);
}

TEST_F(CoverFlowMotionTest, EachValueAnnouncesOnlyItsOwnRealChanges) {
    motion.step(1);
    // The first step announces three values. scrollDirection stays silent because it already
    // starts at 1. A second step the same way, with no time passed, changes nothing.
    EXPECT_EQ(host.changes,
              (QList<Value>{Value::isArrowMove, Value::isScrolling, Value::arrowDropplet}));
    host.changes.clear();
    motion.step(1);
    EXPECT_TRUE(host.changes.isEmpty()) << "a second step in the same way changes no value";
    motion.step(-1);
    EXPECT_EQ(host.changes, QList<Value>{Value::scrollDirection});
}

} // namespace
