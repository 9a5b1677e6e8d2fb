#include "popup/CoverFlowMotion.h"
#include "base/VirtualScheduler.h"

#include <QList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace std::chrono_literals;
using Value = CoverFlowMotion::Value;
using Curve = AnimationSpec::Curve;

namespace {

// A list of albums reduced to its count and position; records what the motion sets off.
class FakeMotionHost final : public CoverFlowMotion::Host {
public:
    qsizetype albumCount() const override { return count; }
    double position() const override { return at; }
    qsizetype currentIndex() const override {
        if (count == 0)
            return 0;
        const qsizetype k = qsizetype(std::llround(at));
        return ((k % count) + count) % count;
    }
    void setPosition(double position, const AnimationSpec& curve) override {
        at = position;
        lastCurve = curve;
        ++positionSets;
    }
    void motionValueChanged(Value value) override { changes.append(value); }
    void playTickSound() override { ++ticks; }
    void playSettleSound() override { ++settleSounds; }
    void prefetchArtwork() override { ++artworkPrefetches; }
    void scheduleTrackPrefetch() override { ++trackPrefetches; }
    void loadMoreIfNeeded() override { ++loadMoreChecks; }
    void motionSettled() override { ++settled; }

    qsizetype count = 10;
    double at = 0;
    AnimationSpec lastCurve;
    int positionSets = 0;
    QList<Value> changes;
    int ticks = 0;
    int settleSounds = 0;
    int artworkPrefetches = 0;
    int trackPrefetches = 0;
    int loadMoreChecks = 0;
    int settled = 0;
};

// One scroll event `after` the previous one.
struct Event {
    Milliseconds after;
    ScrollInput input;
};

constexpr ScrollPhases none;
constexpr ScrollPhases began = ScrollPhase::began;
constexpr ScrollPhases changed = ScrollPhase::changed;
constexpr ScrollPhases ended = ScrollPhase::ended;

Event pad(Milliseconds after, ScrollPhases phase, double dx, double dy = 0,
          ScrollPhases momentum = none) {
    return {after, ScrollInput{true, phase, momentum, dx, dy}};
}
Event wheel(Milliseconds after, double dx, double dy = 0) {
    return {after, ScrollInput{false, none, none, dx, dy}};
}

// A fast horizontal swipe to the right: one card in 10 ms (30 cards per second), ending at
// 1 1/3 cards; then `slowing` events without movement, each keeping 0.7 of the velocity.
QList<Event> fastSwipe(int slowing) {
    QList<Event> events{pad(0ms, began, -60), pad(10ms, changed, -60)};
    for (int i = 0; i < slowing; ++i)
        events.append(pad(10ms, changed, 0));
    events.append(pad(10ms, ended, 0));
    return events;
}

// A motion over a list of ten albums at position 0, on virtual time.
struct Rig {
    void play(const QList<Event>& events) {
        for (const Event& event : events) {
            scheduler.advance(event.after);
            motion.scroll(event.input);
        }
    }

    FakeMotionHost host;
    VirtualScheduler scheduler;
    CoverFlowMotion motion{host, scheduler};
};

class CoverFlowMotionTest : public ::testing::Test, protected Rig {};

TEST(NearestCopy, TakesTheShorterWayRoundTheList) {
    struct Row {
        qsizetype count;
        double position;
        double index;
        double expected;
    };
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

TEST_F(CoverFlowMotionTest, TouchpadRateVelocityAndAxisLock) {
    struct Row {
        const char* name;
        QList<Event> events;
        double position;
        double scrollSpeed;
        double direction;
    };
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
    for (const Row& row : rows) {
        Rig rig;
        rig.play(row.events);
        EXPECT_NEAR(rig.host.at, row.position, 1e-9) << row.name;
        EXPECT_NEAR(rig.motion.scrollSpeed(), row.scrollSpeed, 1e-9) << row.name;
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
    for (const Row& row : rows) {
        Rig rig;
        rig.host.at = row.start;
        rig.play(row.events);
        EXPECT_DOUBLE_EQ(rig.host.at, row.position) << row.name;
        if (row.position != row.start) {
            EXPECT_EQ(rig.host.lastCurve, AnimationSpec::easeOut(0.25)) << row.name;
        }
    }
}

TEST_F(CoverFlowMotionTest, WheelSpeedHoldsThenDecays) {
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
        rig.scheduler.advance(row.snapDelay - 1ms);
        EXPECT_EQ(rig.host.at, before) << row.name << ": snapped early";
        rig.scheduler.advance(1ms);
        EXPECT_EQ(rig.host.at, row.target) << row.name;
        EXPECT_EQ(rig.host.lastCurve, row.curve) << row.name;
        EXPECT_EQ(rig.motion.scrollVelocity(), 0) << row.name;
        EXPECT_EQ(rig.motion.peakScrollVelocity(), 0) << row.name;
        EXPECT_EQ(rig.motion.scrollSpeed(), 0) << row.name;
        EXPECT_EQ(rig.motion.scrollSpeedAnimation(), AnimationSpec::easeOut(1.0)) << row.name;
    }
}

TEST_F(CoverFlowMotionTest, MomentumPostponesTheSnapUntilItEnds) {
    play(fastSwipe(0));
    play({pad(100ms, none, -60, 0, began)});
    scheduler.advance(1s);
    EXPECT_FALSE(motion.isMomentumActive());
    EXPECT_NE(host.at, std::round(host.at)) << "the momentum cancelled the snap";

    play({pad(10ms, none, -30, 0, changed)});
    EXPECT_TRUE(motion.isMomentumActive());
    play({pad(10ms, none, 0, 0, ended)});
    EXPECT_FALSE(motion.isMomentumActive());
    scheduler.advance(150ms);
    EXPECT_EQ(host.at, std::round(host.at));
}

TEST_F(CoverFlowMotionTest, SettleSoundOnlyAfterALongSnapThatKeepsItsCentre) {
    struct Row {
        const char* name;
        double start;
        bool stepMeanwhile;
        int sounds;
    };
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
    play({pad(0ms, began, 60), pad(10ms, changed, 60), pad(10ms, ended, 0),
          pad(10ms, none, 30, 0, began), pad(10ms, none, 30, 0, changed)});
    ASSERT_TRUE(motion.isMomentumActive());
    ASSERT_EQ(motion.scrollDirection(), -1);
    const QList<Value> before = host.changes;
    const qsizetype centre = host.currentIndex();
    motion.step(1);
    EXPECT_EQ(host.currentIndex(), (centre + 1) % host.count);
    EXPECT_EQ(host.lastCurve, AnimationSpec::easeOut(0.25));
    EXPECT_FALSE(motion.isArrowMove());
    EXPECT_EQ(motion.scrollDirection(), -1);
    EXPECT_EQ(motion.arrowDropplet(), 0);
    EXPECT_EQ(host.changes, before) << "nothing published changed";
}

TEST_F(CoverFlowMotionTest, OneTickPerEventHoweverManyCardsPass) {
    struct Row {
        const char* name;
        std::function<void(CoverFlowMotion&)> move;
        int ticks;
    };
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

TEST_F(CoverFlowMotionTest, StopEndsEveryMotionOnAWholeCard) {
    play(fastSwipe(0));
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

TEST_F(CoverFlowMotionTest, DeltasThatAreNotFiniteAreIgnored) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const bool precise : {true, false}) {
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

TEST_F(CoverFlowMotionTest, NothingHappensWithoutAlbums) {
    host.count = 0;
    host.at = 0.4;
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

} // namespace
