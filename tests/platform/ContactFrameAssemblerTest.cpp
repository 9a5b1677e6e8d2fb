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
    return {{0, 1000}, {0, 500}, slotCount};
}

TEST(ContactFrameAssemblerTest, FramesFollowTheFirstContactAndEndWithOneLiftFrame) {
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
                                            abs(ABS_MT_TRACKING_ID, -1),
                                            key(BTN_TOOL_FINGER, 0),
                                            key(BTN_TOUCH, 0),
                                            report,
                                            report, // nothing touches: no further frame
                                        });
    const QList<ContactFrame> expected{
        {0, 1, 0.25f, 0.2f, 0.00}, {0, 2, 0.25f, 0.2f, 0.01}, {0, 2, 0.5f, 0.2f, 0.02},
        {0, 1, 0.9f, 0.8f, 0.03},  {0, 0, 0, 0, 0.04},
    };
    EXPECT_EQ(frames, expected);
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
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].fingers, 4);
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
    ASSERT_EQ(frames.size(), 1) << "nothing from the broken report";
    // The fingers lifted while events were lost: the device's state says so.
    auto lift = assembler.resync({{-1, 0, 0}}, 0, 0.5);
    ASSERT_TRUE(lift);
    EXPECT_EQ(*lift, (ContactFrame{0, 0, 0, 0, 0.5}));
    EXPECT_FALSE(assembler.resync({}, 0, 0.6)) << "one lift frame only";

    // A resync while still touching reports the device's contacts.
    auto held = assembler.resync({{-1, 0, 0}, {7, 250, 250}}, 2, 0.7);
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, (ContactFrame{0, 2, 0.25f, 0.5f, 0.7}));
}

} // namespace
