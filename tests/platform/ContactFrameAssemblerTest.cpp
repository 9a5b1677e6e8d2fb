/*
 * Checks ContactFrameAssembler, which turns Linux evdev multitouch events into ContactFrames at
 * SYN_REPORT. Each frame holds a finger count, a position normalised to the pad's axis ranges, and
 * a timestamp. play feeds recorded events with a made-up clock and collects the frames. The tests
 * cover which finger the position follows, and that landing or lifting fingers leave it in place.
 * They also cover finger counts taken from BTN_TOOL keys beyond the tracked slots, and recovery
 * after SYN_DROPPED through resync.
 */
#include "platform/ContactFrameAssembler.h"

#include <QList>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

using Event = ContactFrameAssembler::Event;

// Recorded sequences are written as (type, code, value) triples; every SYN_REPORT advances the
// clock by 10 ms.
QList<ContactFrame> play(ContactFrameAssembler& assembler, const QList<Event>& events) {
    QList<ContactFrame> frames;
    int reports = 0;
    for (Event e : events) {
        // The time is set before the report is counted, so each report carries the time of the
        // events before it: the first report is at 0, the second at 0.01.
        e.time = reports * 0.01;
        if (e.type == EV_SYN && e.code == SYN_REPORT)
            ++reports;
        if (auto frame = assembler.feed(e))
            frames.append(*frame);
    }
    return frames;
}

constexpr Event report{EV_SYN, SYN_REPORT, 0, 0};
Event abs(quint16 code, qint32 value) {
    return {EV_ABS, code, value, 0};
}
Event key(quint16 code, qint32 value) {
    return {EV_KEY, code, value, 0};
}

ContactFrameAssembler pad(int slotCount = 5) {
    // X spans 0 to 1000 and Y spans 0 to 500, so a contact at 250, 100 becomes 0.25, 0.2.
    return {{0, 1000}, {0, 500}, slotCount};
}

// The position follows the first finger down; when it lifts, the other finger carries it on.
TEST(ContactFrameAssemblerTest, FramesFollowOneFingerAndEndWithOneLiftFrame) {
    auto assembler = pad();
    const auto frames = play(assembler, {
                                            abs(ABS_MT_SLOT, 0),
                                            abs(ABS_MT_TRACKING_ID, 10),
                                            abs(ABS_MT_POSITION_X, 250),
                                            abs(ABS_MT_POSITION_Y, 100),
                                            key(BTN_TOUCH, 1),
                                            key(BTN_TOOL_FINGER, 1),
                                            report,
                                            abs(ABS_MT_SLOT, 1),
                                            abs(ABS_MT_TRACKING_ID, 11),
                                            abs(ABS_MT_POSITION_X, 900),
                                            abs(ABS_MT_POSITION_Y, 400),
                                            key(BTN_TOOL_FINGER, 0),
                                            key(BTN_TOOL_DOUBLETAP, 1),
                                            report,
                                            abs(ABS_MT_SLOT, 0),
                                            abs(ABS_MT_POSITION_X, 500),
                                            report,
                                            abs(ABS_MT_TRACKING_ID, -1),
                                            key(BTN_TOOL_DOUBLETAP, 0),
                                            key(BTN_TOOL_FINGER, 1),
                                            report,
                                            abs(ABS_MT_SLOT, 1),
                                            abs(ABS_MT_POSITION_X, 950),
                                            report,
                                            abs(ABS_MT_TRACKING_ID, -1),
                                            key(BTN_TOOL_FINGER, 0),
                                            key(BTN_TOUCH, 0),
                                            report,
                                            report, // nothing touches: no further frame
                                        });
    // Traced through the events: the second finger lands at 900, 400 and the position stays on the
    // first finger with two fingers counted. The first finger then moves to 500, giving 0.5. After
    // it lifts, the count drops to 1 and x stays 0.5. The remaining finger moves from 900 to 950,
    // and the position moves by that 0.05 to 0.55 instead of jumping to 0.95. The lift frame has
    // zero fingers at 0.05.
    const QList<ContactFrame> expected{
        {0, 1, 0.25f, 0.2f, 0.00}, {0, 2, 0.25f, 0.2f, 0.01}, {0, 2, 0.5f, 0.2f, 0.02},
        {0, 1, 0.5f, 0.2f, 0.03},  {0, 1, 0.55f, 0.2f, 0.04}, {0, 0, 0, 0, 0.05},
    };
    // The count is checked first so the loop below never indexes past either list.
    ASSERT_EQ(frames.size(), expected.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].fingers, expected[i].fingers);
        EXPECT_FLOAT_EQ(frames[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(frames[i].y, expected[i].y);
        EXPECT_DOUBLE_EQ(frames[i].timestamp, expected[i].timestamp);
    }
}

// Fingers land one report after another in slots 0, 1, 2..., at (xs[i], 0.2); then all of them
// move down by `travel` over two reports; then they lift one per report in `liftOrder`.
QList<Event> touchOfFingers(const QList<float>& xs, float travel, const QList<int>& liftOrder) {
    // xs are fractions of the X range, so 0.30 becomes 300 pad units; Y 100 of the 500 range is
    // 0.2.
    QList<Event> events;
    for (int slot = 0; slot < xs.size(); ++slot)
        events +=
            {abs(ABS_MT_SLOT, slot), abs(ABS_MT_TRACKING_ID, 100 + slot),
             abs(ABS_MT_POSITION_X, int(xs[slot] * 1000)), abs(ABS_MT_POSITION_Y, 100), report};
    // Each step moves every finger by half the travel, converted to pad units: travel 0.4 gives
    // 100 and then 200 units, so y goes 0.2, 0.4, 0.6.
    for (int step = 1; step <= 2; ++step) {
        for (int slot = 0; slot < xs.size(); ++slot)
            events += {abs(ABS_MT_SLOT, slot),
                       abs(ABS_MT_POSITION_Y, 100 + int(travel * 500 * step / 2))};
        events += report;
    }
    for (int slot : liftOrder)
        events += {abs(ABS_MT_SLOT, slot), abs(ABS_MT_TRACKING_ID, -1), report};
    return events;
}

TEST(ContactFrameAssemblerTest, NeitherALandingNorALiftingFingerMovesThePosition) {
    struct Case {
        const char* what;
        float travel;
        QList<int> liftOrder;
    };
    const Case cases[] = {
        {"tap, the first finger down lifts first", 0, {0, 1, 2, 3}},
        {"tap, the last finger down lifts first", 0, {3, 2, 1, 0}},
        {"tap, a middle finger lifts first", 0, {2, 0, 3, 1}},
        {"swipe down, the first finger down lifts first", 0.4f, {0, 1, 2, 3}},
        {"swipe down, the last finger down lifts first", 0.4f, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto assembler = pad();
        const auto frames =
            play(assembler, touchOfFingers({0.30f, 0.45f, 0.60f, 0.75f}, c.travel, c.liftOrder));
        // Four landing frames, two movement frames and one frame per lift; the last lift frame has
        // no fingers.
        ASSERT_EQ(frames.size(), 4 + 2 + 4);
        for (qsizetype i = 0; i < frames.size() - 1; ++i) {
            SCOPED_TRACE(i);
            // x stays at the first finger's 0.30 in every frame before the last, even after that
            // finger lifts, because the fingers that remain move the position only by their own
            // motion.
            EXPECT_FLOAT_EQ(frames[i].x, 0.30f);
            // Landing (frames 0 to 3), halfway (4), then all the way while the fingers lift.
            const float travelled = i < 4 ? 0 : (i == 4 ? c.travel / 2 : c.travel);
            EXPECT_FLOAT_EQ(frames[i].y, 0.2f + travelled);
        }
        EXPECT_EQ(frames.last().fingers, 0);
    }
}

TEST(ContactFrameAssemblerTest, FingerCountComesFromTheToolKeyWhenSlotsRunOut) {
    auto assembler = pad(2); // a pad that tracks two contacts but counts up to five
    const auto frames =
        play(assembler, {
                            abs(ABS_MT_SLOT, 0),
                            abs(ABS_MT_TRACKING_ID, 1),
                            abs(ABS_MT_POSITION_X, 100),
                            abs(ABS_MT_SLOT, 1),
                            abs(ABS_MT_TRACKING_ID, 2),
                            key(BTN_TOOL_QUADTAP, 1),
                            report,
                            abs(ABS_MT_SLOT, 3),
                            abs(ABS_MT_TRACKING_ID, 4), // a slot the pad never announced
                            key(BTN_TOOL_QUADTAP, 0),
                            key(BTN_TOOL_QUINTTAP, 1),
                            report,
                            key(BTN_TOOL_QUINTTAP, 0),
                            abs(ABS_MT_SLOT, 0),
                            abs(ABS_MT_TRACKING_ID, -1),
                            abs(ABS_MT_SLOT, 1),
                            abs(ABS_MT_TRACKING_ID, -1),
                            report,
                        });
    // Four fingers come from BTN_TOOL_QUADTAP though only two slots are tracked. Five come from
    // BTN_TOOL_QUINTTAP though slot 3 lies outside the two announced. The count is zero once both
    // tracked slots lift with no tool key held.
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].fingers, 4);
    // Slot 0's x of 100 out of 1000; slot 1 never sent a position.
    EXPECT_FLOAT_EQ(frames[0].x, 0.1f);
    EXPECT_EQ(frames[1].fingers, 5);
    EXPECT_EQ(frames[2].fingers, 0);
}

TEST(ContactFrameAssemblerTest, ADroppedReportIsSkippedAndTheResyncEndsTheTouch) {
    auto assembler = pad();
    auto frames = play(assembler, {
                                      abs(ABS_MT_SLOT, 0),
                                      abs(ABS_MT_TRACKING_ID, 1),
                                      abs(ABS_MT_POSITION_X, 500),
                                      key(BTN_TOOL_TRIPLETAP, 1),
                                      report,
                                      {EV_SYN, SYN_DROPPED, 0, 0},
                                      abs(ABS_MT_POSITION_X, 1000),
                                      report, // the rest of the broken report
                                  });
    // Events after SYN_DROPPED up to the next report, including the move to x 1000, give no frame.
    ASSERT_EQ(frames.size(), 1) << "nothing from the broken report";
    // The fingers lifted while events were lost: the device's state says so.
    auto lift = assembler.resync({{-1, 0, 0}}, 0, 0.5);
    ASSERT_TRUE(lift);
    EXPECT_EQ(*lift, (ContactFrame{0, 0, 0, 0, 0.5}));
    // After the lift frame, a resync that again finds nothing touching gives no frame.
    EXPECT_FALSE(assembler.resync({}, 0, 0.6)) << "one lift frame only";

    // A resync while still touching reports the device's contacts.
    auto held = assembler.resync({{-1, 0, 0}, {7, 250, 250}}, 2, 0.7);
    ASSERT_TRUE(held);
    // The device state lists each slot's tracking id, x and y. Slot 0 is empty (-1) and slot 1 is
    // at 250, 250, which becomes 0.25, 0.5. The count of 2 comes from resync's second argument,
    // not from the single active slot.
    EXPECT_EQ(*held, (ContactFrame{0, 2, 0.25f, 0.5f, 0.7}));
}

} // namespace
