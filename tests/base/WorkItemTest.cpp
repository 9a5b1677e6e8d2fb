/*
 * WorkItemSlot holds at most one scheduled item: scheduling again replaces it, and cancel or
 * destruction drops it. Work scheduled with a context object is dropped when that object goes
 * away. startDetached runs a coroutine nobody awaits and keeps the lambda's captures alive until
 * it ends. Its exception is logged as "<task> failed: <message>", with the message cut like server
 * text, while a CancelledError is dropped silently.
 */
#include "base/Detached.h"
#include "base/Error.h"
#include "base/VirtualScheduler.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The second item replaces the first at 50ms, so it falls due at 150ms and the first never runs.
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
    // The coroutine lambda's captures live in the lambda object, so the write after the sleep
    // reaches the shared int only if startDetached keeps that object alive past the call.
    startDetached(&context, QStringLiteral("Test task"), [&scheduler, value]() -> QCoro::Task<> {
        co_await scheduler.sleep(10ms);
        *value = 1; // the capture must still be alive here
        throw std::runtime_error("nobody listens");
    });
    scheduler.advance(10ms);
    EXPECT_EQ(*value, 1);
}

// A 2000-character message is logged as 499 characters plus an ellipsis. Each case has its own
// scheduler, context and log capture.
TEST(Detached, LogsAFailureUnderItsTaskButNotACancellation) {
    const QString longText(2000, QLatin1Char('x'));
    const struct {
        const char* name;
        std::exception_ptr thrown;
        QStringList lines;
    } cases[] = {
        {"own error",
         std::make_exception_ptr(Error("Couldn't reach Spotify.")),
         {"[Murrelow] Cover load failed: Couldn't reach Spotify."}},
        {"other exception",
         std::make_exception_ptr(std::runtime_error("vector::reserve")),
         {"[Murrelow] Cover load failed: vector::reserve"}},
        {"server text",
         std::make_exception_ptr(Error(longText)),
         {"[Murrelow] Cover load failed: " + longText.left(499) + QChar(0x2026)}},
        {"cancellation", std::make_exception_ptr(CancelledError()), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScheduler scheduler;
        QObject context;
        bool ended = false;
        LogCapture log;
        startDetached(&context, QStringLiteral("Cover load"),
                      [&scheduler, &ended, thrown = c.thrown]() -> QCoro::Task<> {
                          co_await scheduler.sleep(10ms);
                          ended = true;
                          // ended is set before the rethrow, so the check on ended proves the
                          // coroutine really reached the throw.
                          std::rethrow_exception(thrown);
                      });
        scheduler.advance(10ms);
        ASSERT_TRUE(ended);
        const QStringList lines = log.lines(QString());
        EXPECT_EQ(lines, c.lines);
    }
}
