#pragma once

#include "base/WorkItem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <qcoro/qcorotask.h>

using Milliseconds = std::chrono::milliseconds;

// Every delay, timer, task sleep and "now" of the program goes through a Scheduler, so that tests
// can run on virtual time. Work always runs on the main thread.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Monotonic time since an arbitrary origin.
    [[nodiscard]] virtual Milliseconds now() const = 0;
    // Wall-clock time (token expiry, snapshot dates).
    [[nodiscard]] virtual QDateTime currentDateTime() const = 0;

    // Runs `work` on the main thread after `delay`; safe to call from any thread.
    virtual WorkItem after(Milliseconds delay, std::function<void()> work) = 0;

    // Like after(), but the work is dropped when `context` is destroyed first.
    WorkItem after(Milliseconds delay, QObject* context, std::function<void()> work);

    // Suspends the calling task for `delay`; it resumes on the main thread.
    QCoro::Task<> sleep(Milliseconds delay);

    template <typename Rep, typename Period>
    WorkItem after(std::chrono::duration<Rep, Period> delay, std::function<void()> work) {
        return after(std::chrono::duration_cast<Milliseconds>(delay), std::move(work));
    }
    template <typename Rep, typename Period>
    QCoro::Task<> sleep(std::chrono::duration<Rep, Period> delay) {
        return sleep(std::chrono::duration_cast<Milliseconds>(delay));
    }
};

template <typename Rep, typename Period>
void WorkItemSlot::schedule(Scheduler& scheduler, std::chrono::duration<Rep, Period> delay,
                            std::function<void()> work) {
    m_item.cancel();
    m_item = scheduler.after(std::chrono::duration_cast<Milliseconds>(delay), std::move(work));
}
