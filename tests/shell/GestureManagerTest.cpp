/*
 * Exercises GestureManager's recognition of summon gestures from contact frames. Each frame
 * carries a device id, a finger count, an x and y position and a time in seconds, and a frame with
 * zero fingers ends the touch. Tests either feed frames straight into handleFrame or, after start,
 * through the sink a ManualSource receives, which hands them to the main thread. The chosen
 * gesture comes from a provider function. GestureSwitch records whether a gesture is active, and
 * frames are forwarded only while one is chosen.
 */
#include "shell/GestureManager.h"
#include "model/GestureSwitch.h"
#include "platform/ContactFrameAssembler.h"
#include "platform/ContactFrameSource.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

// Frames the test hands over as if from the source's own thread.
struct ManualSource final : ContactFrameSource {
    // Keeps the sink the manager passes to start, so a test can call it as the source's thread
    // would.
    bool start(Sink s) override {
        sink = std::move(s);
        return true;
    }
    void stop() override { stopped = true; }
    Sink sink;
    bool stopped = false;
};

// One touch on a pad: fingers down at `start` at (x0, y0), moved to (x1, y1), lifted at `end`.
struct Touch {
    int fingers;
    double start, end;
    float x0, y0, x1, y1;
    // Defaults to 1 so most touches come from the same pad; the two-pad test overrides it.
    quint64 device = 1;
};

class GestureTest : public ::testing::Test {
protected:
    GestureTest() {
        manager.setOnSummon([this] { ++summons; });
    }

    // Sends three frames per touch: fingers down at start, the moved position at the midpoint
    // time, and a lift at end. Example: start 0 and end 0.3 give frames at 0, 0.15 and 0.3.
    void touch(const Touch& t) {
        manager.handleFrame({t.device, t.fingers, t.x0, t.y0, t.start});
        manager.handleFrame({t.device, t.fingers, t.x1, t.y1, (t.start + t.end) / 2});
        manager.handleFrame({t.device, 0, 0, 0, t.end});
    }
    // Sets the gesture the provider returns and resets the counter before replaying the touches.
    int summonsFor(SummonGesture g, std::initializer_list<Touch> touches) {
        gesture = g;
        summons = 0;
        for (const Touch& t : touches)
            touch(t);
        return summons;
    }

    ManualSource source;
    SummonGesture gesture = SummonGesture::fourFingerTap;
    GestureSwitch gestureSwitch;
    // The provider lambda reads the fixture's gesture field, so summonsFor can switch gestures
    // without rebuilding the manager.
    GestureManager manager{source, gestureSwitch, [this] { return gesture; }};
    int summons = 0;
};

TEST_F(GestureTest, RecognizesTheChosenGestureOnly) {
    using G = SummonGesture;
    struct Case {
        const char* what;
        G gesture;
        std::initializer_list<Touch> touches;
        int summons;
    };
    // A swipe down needs y to grow (0.2 to 0.5 here), and a swipe up needs it to fall (0.8 to
    // 0.5). A 0.3 s tap counts but a 0.5 s one does not, and a tap moving 0.26 in y fails. A swipe
    // fails if it drifts 0.25 in x, moves only 0.2 in y, or takes 1.0 s. Taps starting 0.4 s apart
    // pair, but 0.6 s apart they do not.
    const Case cases[] = {
        {"four-finger tap, moved 0.1", G::fourFingerTap, {{4, 0, 0.3, .5f, .5f, .6f, .5f}}, 1},
        {"held too long", G::fourFingerTap, {{4, 0, 0.5, .5f, .5f, .6f, .5f}}, 0},
        {"three fingers", G::fourFingerTap, {{3, 0, 0.3, .5f, .5f, .5f, .5f}}, 0},
        {"moved too far", G::fiveFingerTap, {{5, 0, 0.2, .5f, .5f, .5f, .76f}}, 0},
        {"none chosen", G::none, {{4, 0, 0.2, .5f, .5f, .5f, .5f}}, 0},
        {"swipe down", G::threeFingerSwipeDown, {{3, 0, 0.8, .5f, .2f, .6f, .5f}}, 1},
        {"swipe down, too slanted", G::threeFingerSwipeDown, {{3, 0, 0.8, .5f, .2f, .75f, .5f}}, 0},
        {"swipe down, too short", G::threeFingerSwipeDown, {{3, 0, 0.8, .5f, .3f, .5f, .5f}}, 0},
        {"swipe down, too slow", G::threeFingerSwipeDown, {{3, 0, 1.0, .5f, .2f, .5f, .6f}}, 0},
        {"swipe up", G::fourFingerSwipeUp, {{4, 0, 0.5, .5f, .8f, .5f, .5f}}, 1},
        {"a swipe down is no swipe up", G::fourFingerSwipeUp, {{4, 0, 0.5, .5f, .2f, .5f, .5f}}, 0},
        {"double tap 0.4 s apart",
         G::threeFingerDoubleTap,
         {{3, 0, 0.1, .5f, .5f, .5f, .5f}, {3, 0.4, 0.5, .5f, .5f, .5f, .5f}},
         1},
        {"double tap 0.6 s apart",
         G::threeFingerDoubleTap,
         {{3, 0, 0.1, .5f, .5f, .5f, .5f}, {3, 0.6, 0.7, .5f, .5f, .5f, .5f}},
         0},
        {"a third tap starts a new pair",
         G::threeFingerDoubleTap,
         {{3, 0, 0.1, .5f, .5f, .5f, .5f},
          {3, 0.2, 0.3, .5f, .5f, .5f, .5f},
          {3, 0.4, 0.5, .5f, .5f, .5f, .5f}},
         1},
        {"taps of different fingers",
         G::fourFingerDoubleTap,
         {{3, 0, 0.1, .5f, .5f, .5f, .5f}, {4, 0.2, 0.3, .5f, .5f, .5f, .5f}},
         0},
    };
    for (const Case& c : cases) {
        // A fresh manager per case keeps a half-finished double tap out of the next case, and its
        // own counter replaces the fixture's.
        GestureManager fresh{source, gestureSwitch, [&c] { return c.gesture; }};
        int count = 0;
        fresh.setOnSummon([&count] { ++count; });
        for (const Touch& t : c.touches) {
            fresh.handleFrame({t.device, t.fingers, t.x0, t.y0, t.start});
            fresh.handleFrame({t.device, t.fingers, t.x1, t.y1, (t.start + t.end) / 2});
            fresh.handleFrame({t.device, 0, 0, 0, t.end});
        }
        EXPECT_EQ(count, c.summons) << c.what;
    }
}

TEST_F(GestureTest, ATouchThatGrowsCountsItsMostFingers) {
    // Three fingers grow to four and drop to two before the lift. The touch still counts as a
    // four-finger tap, the default gesture.
    manager.handleFrame({1, 3, .5f, .5f, 0.0});
    manager.handleFrame({1, 4, .5f, .5f, 0.1});
    manager.handleFrame({1, 2, .5f, .5f, 0.2});
    manager.handleFrame({1, 0, 0, 0, 0.3});
    EXPECT_EQ(summons, 1);
}

// Four fingers land on a pad at x 0.30, 0.45, 0.60 and 0.75, one report after another, and lift
// in either order: the pad's frames make a tap whichever finger lifts first.
TEST_F(GestureTest, AFourFingerTapOnAPadSummonsWhicheverFingerLiftsFirst) {
    using Event = ContactFrameAssembler::Event;
    // Each x is scaled by 1000 into the pad's 0 to 1000 axis range, and every finger sits at y
    // 500.
    const QList<float> xs{0.30f, 0.45f, 0.60f, 0.75f};
    for (const QList<int>& liftOrder : {QList<int>{0, 1, 2, 3}, QList<int>{3, 2, 1, 0}}) {
        // A new assembler per lift order keeps slot state from carrying over. The manager is
        // shared, so summons is reset each round.
        ContactFrameAssembler pad({0, 1000}, {0, 1000}, 5);
        double time = 10.0;
        // Hands each completed frame from the assembler to the manager, then steps time 20 ms per
        // report. Four landings and four lifts span 10.00 to 10.14 s.
        auto deliver = [&](const QList<Event>& events) {
            for (const Event& event : events)
                if (auto frame = pad.feed(event))
                    manager.handleFrame(*frame);
            time += 0.02;
        };
        summons = 0;
        // Each finger gets a slot, tracking id, position and sync report, following the Linux
        // multitouch slot protocol. On lift, a tracking id of -1 ends that slot's contact.
        for (int slot = 0; slot < xs.size(); ++slot)
            deliver({{EV_ABS, ABS_MT_SLOT, slot, time},
                     {EV_ABS, ABS_MT_TRACKING_ID, 50 + slot, time},
                     {EV_ABS, ABS_MT_POSITION_X, int(xs[slot] * 1000), time},
                     {EV_ABS, ABS_MT_POSITION_Y, 500, time},
                     {EV_SYN, SYN_REPORT, 0, time}});
        for (int slot : liftOrder)
            deliver({{EV_ABS, ABS_MT_SLOT, slot, time},
                     {EV_ABS, ABS_MT_TRACKING_ID, -1, time},
                     {EV_SYN, SYN_REPORT, 0, time}});
        EXPECT_EQ(summons, 1) << "lifting slot " << liftOrder.first() << " first";
    }
}

// Two touchpads at once: the second pad's frames do not move, grow or end the first's gesture.
TEST_F(GestureTest, FollowsOnlyThePadThatBeganTheGesture) {
    // Pad 1 starts four fingers. Pad 2's five fingers and its lift in between neither change the
    // count nor end the gesture, so the summon comes only on pad 1's lift at 0.2 s.
    manager.handleFrame({1, 4, .5f, .5f, 0.0});
    manager.handleFrame({2, 5, .9f, .9f, 0.05});
    manager.handleFrame({1, 4, .52f, .5f, 0.1});
    manager.handleFrame({2, 0, 0, 0, 0.15}); // the other pad lifts: not this gesture's end
    EXPECT_EQ(summons, 0);
    manager.handleFrame({1, 0, 0, 0, 0.2});
    EXPECT_EQ(summons, 1);

    // Once pad 1's gesture has ended, a touch from pad 2 is followed like any other.
    EXPECT_EQ(summonsFor(SummonGesture::fourFingerTap, {{4, 1.0, 1.2, .5f, .5f, .5f, .5f, 2}}), 1)
        << "the other pad begins the next gesture";
}

TEST_F(GestureTest, FramesReachTheMainThreadOnlyWhileAGestureIsChosen) {
    // start hands the source a sink and, with a gesture chosen, marks the switch active.
    manager.start();
    EXPECT_TRUE(gestureSwitch.gestureActive());
    // The sink is called here on the test thread, yet the summon waits until processEvents runs
    // the handed-over frames.
    source.sink({1, 4, .5f, .5f, 0.0});
    source.sink({1, 0, 0, 0, 0.2});
    EXPECT_EQ(summons, 0) << "handed over, not handled on the source's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(summons, 1);

    gestureSwitch.follow(SummonGesture::none); // the setting went to none
    // While the switch follows none, frames that are delivered and processed leave the count at 1.
    source.sink({1, 4, .5f, .5f, 1.0});
    source.sink({1, 0, 0, 0, 1.2});
    QCoreApplication::processEvents();
    EXPECT_EQ(summons, 1);
    gestureSwitch.follow(SummonGesture::fourFingerTap); // back on: the same source goes on delivering
    source.sink({1, 4, .5f, .5f, 2.0});
    source.sink({1, 0, 0, 0, 2.2});
    QCoreApplication::processEvents();
    EXPECT_EQ(summons, 2);
}

TEST_F(GestureTest, StartsOnceAndFollowsTheSetting) {
    // With no gesture chosen, start leaves the switch inactive, and a later start with a gesture
    // set does not turn it on.
    gesture = SummonGesture::none;
    manager.start();
    EXPECT_FALSE(gestureSwitch.gestureActive());
    gesture = SummonGesture::fourFingerTap;
    manager.start();
    EXPECT_FALSE(gestureSwitch.gestureActive()) << "a second start does nothing";
}

} // namespace
