/*
 * Runs play once; if it throws, waits, asks isPlaying, and only when that says no tries once more,
 * discarding that attempt's error.
 */
#include "popup/PlayWithRetry.h"

#include "base/Scheduler.h"

using namespace std::chrono_literals;

QCoro::Task<> playWithRetry(Scheduler& scheduler, std::function<QCoro::Task<>()> play,
                            std::function<QCoro::Task<bool>()> isPlaying) {
    bool failed = false;
    try {
        co_await play();
    } catch (...) {
        failed = true;
    }
    if (!failed)
        co_return;

    co_await scheduler.sleep(300ms);
    // A first attempt that threw may still have started playback; then there is no retry.
    if (co_await isPlaying())
        co_return;
    co_await scheduler.sleep(500ms);
    try {
        co_await play();
    } catch (...) {
    }
}
