#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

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
