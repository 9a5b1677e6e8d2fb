/*
 * Blocks on a SerialQueue run one at a time, in the order they were queued. sync waits for its
 * block and returns its value, and a sync issued from inside the queue runs inline. run lets a
 * coroutine await a block's value or exception. Destroying the queue runs everything still queued.
 */
#include "base/SerialQueue.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(SerialQueue, RunsBlocksOneAtATimeInOrder) {
    SerialQueue queue("test");
    std::vector<int> order; // touched only on the queue
    std::atomic<int> running{0};
    // Set if a block ever starts while another is still running.
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 50; ++i)
        queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    // This sync is queued after all 50 blocks, so it sees every one of them and needs no lock on
    // order.
    const auto seen = queue.sync([&] { return order; });
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
}

TEST(SerialQueue, SyncFromInsideTheQueueRunsInline) {
    SerialQueue queue("test");
    // The inner sync runs inline instead of waiting behind the outer block that is running it, so
    // 7 + 1 gives 8.
    const int value = queue.sync([&] { return queue.sync([] { return 7; }) + 1; });
    EXPECT_EQ(value, 8);
}

TEST(SerialQueue, AwaitedBlocksCarryValuesAndExceptions) {
    SerialQueue queue("test");
    auto value = [](SerialQueue& q) -> QCoro::Task<int> {
        co_return co_await q.run([] { return 5; });
    };
    EXPECT_EQ(runTask(value(queue)), 5);

    auto failing = [](SerialQueue& q) -> QCoro::Task<> {
        co_await q.run([] { throw std::runtime_error("disk full"); });
    };
    EXPECT_THROW(runTask(failing(queue)), std::runtime_error);
}

TEST(SerialQueue, DestructionRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test");
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 10);
}
