/*
 * VirtualScheduler runs queued work only as advance moves virtual time forward. Coroutines
 * sleeping on it resume when their due time is reached, and TaskProbe reports whether a task
 * finished and returns its result or rethrows its exception.
 */
#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// advance(15ms) runs only the 10ms item. The two 20ms items then run in the order they were
// queued, 2 before 3.
TEST(VirtualScheduler, RunsDueWorkInOrder) {
    VirtualScheduler scheduler;
    std::vector<int> order;
    scheduler.after(20ms, [&] { order.push_back(2); });
    scheduler.after(10ms, [&] { order.push_back(1); });
    scheduler.after(20ms, [&] { order.push_back(3); });
    scheduler.advance(15ms);
    EXPECT_EQ(order, (std::vector<int>{1}));
    scheduler.advance(5ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

#include "support/TaskRunner.h"

namespace {
QCoro::Task<int> sleepThenAnswer(Scheduler& scheduler) {
    co_await scheduler.sleep(500ms);
    co_return 42;
}
QCoro::Task<> failAfterSleep(Scheduler& scheduler) {
    co_await scheduler.sleep(10ms);
    throw std::runtime_error("boom");
}
} // namespace

TEST(VirtualScheduler, TaskSleepsResumeOnVirtualTime) {
    VirtualScheduler scheduler;
    TaskProbe<int> probe(sleepThenAnswer(scheduler));
    scheduler.advance(499ms);
    EXPECT_FALSE(probe.done());
    scheduler.advance(1ms);
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(probe.get(), 42);
}

// The exception thrown after the sleep is kept in the probe and surfaces at get().
TEST(TaskRunner, RethrowsTheTaskException) {
    VirtualScheduler scheduler;
    TaskProbe<void> probe(failAfterSleep(scheduler));
    scheduler.advance(10ms);
    EXPECT_THROW(probe.get(), std::runtime_error);
}
