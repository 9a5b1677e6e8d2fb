/*
 * Builds the context-guarded after() and the coroutine sleep() on the subclass's after(), which
 * does all the timing.
 */
#include "base/Scheduler.h"

WorkItem Scheduler::after(Milliseconds delay, QObject* context, std::function<void()> work) {
    // The QPointer turns null once the context is destroyed, so the wrapped work is then skipped.
    QPointer<QObject> guard(context);
    return after(delay, [guard, work = std::move(work)] {
        if (guard)
            work();
    });
}

namespace {
struct SleepAwaiter {
    Scheduler* scheduler;
    Milliseconds delay;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        scheduler->after(delay, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> Scheduler::sleep(Milliseconds delay) {
    co_await SleepAwaiter{this, delay};
}
