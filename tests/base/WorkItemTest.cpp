#include "base/Detached.h"
#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

TEST(WorkItemSlot, SchedulingANewItemCancelsTheOld) {
    VirtualScheduler scheduler;
    WorkItemSlot slot;
    int first = 0, second = 0;
    slot.schedule(scheduler, 100ms, [&] { ++first; });
    scheduler.advance(50ms);
    slot.schedule(scheduler, 100ms, [&] { ++second; });
    EXPECT_TRUE(slot.isPending());
    scheduler.advance(200ms);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(slot.isPending());
}

TEST(WorkItemSlot, CancelAndDestructionStopTheWork) {
    VirtualScheduler scheduler;
    int ran = 0;
    {
        WorkItemSlot slot;
        slot.schedule(scheduler, 10ms, [&] { ++ran; });
    }
    WorkItemSlot slot;
    slot.schedule(scheduler, 10ms, [&] { ++ran; });
    slot.cancel();
    scheduler.advance(20ms);
    EXPECT_EQ(ran, 0);
}

TEST(Scheduler, WorkTiedToAContextIsDroppedWithIt) {
    VirtualScheduler scheduler;
    int ran = 0;
    auto context = std::make_unique<QObject>();
    scheduler.after(10ms, context.get(), [&] { ++ran; });
    context.reset();
    scheduler.advance(10ms);
    EXPECT_EQ(ran, 0);
}

TEST(Detached, DropsTheExceptionAndKeepsCapturesAlive) {
    VirtualScheduler scheduler;
    QObject context;
    auto value = std::make_shared<int>(0);
    startDetached(&context, [&scheduler, value]() -> QCoro::Task<> {
        co_await scheduler.sleep(10ms);
        *value = 1; // the capture must still be alive here
        throw std::runtime_error("nobody listens");
    });
    scheduler.advance(10ms);
    EXPECT_EQ(*value, 1);
}
