/*
 * Checks runBlockingScript, which runs a blocking function off the main thread under a time-out
 * counted on a VirtualScheduler. The first test holds the function open with two semaphores. It
 * shows that the time-out fires only once the virtual clock reaches 30 seconds, and that the late
 * success is not reported. The second test shows the function runs on a worker thread.
 */
#include "platform/BlockingScriptRun.h"
#include "base/VirtualScheduler.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>
#include <semaphore>

namespace {

TEST(BlockingScriptRunTest, AScriptThatOutlastsTheTimeOutFailsAndItsLateResultIsDropped) {
    VirtualScheduler scheduler;
    auto started = std::make_shared<std::binary_semaphore>(0);
    auto finish = std::make_shared<std::binary_semaphore>(0);
    TaskProbe<ScriptOutcome<QString>> probe(
        runBlockingScript<QString>(&scheduler, std::chrono::seconds(30), [started, finish] {
            started->release();
            finish->acquire();
            return ScriptOutcome<QString>::success(QStringLiteral("late"));
        }));
    // The clock is advanced only once the function is surely running.
    started->acquire();
    scheduler.advance(std::chrono::seconds(29));
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe.done());

    scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntilDone(probe));
    EXPECT_FALSE(probe.get().ok());
    EXPECT_EQ(probe.get().error().number, ScriptError::timedOut);
    // Lets the blocked function return its late value; waitForDone keeps the test from ending
    // while that worker still runs.
    finish->release();
    QThreadPool::globalInstance()->waitForDone();
}

TEST(BlockingScriptRunTest, AnswersFromAWorkerThread) {
    VirtualScheduler scheduler;
    const ScriptOutcome<QString> outcome =
        runTask(runBlockingScript<QString>(&scheduler, std::chrono::seconds(30), [] {
            const bool onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            return ScriptOutcome<QString>::success(onMain ? QStringLiteral("main")
                                                          : QStringLiteral("worker"));
        }));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value(), QStringLiteral("worker"));
}

} // namespace
