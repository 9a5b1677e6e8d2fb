#pragma once

#include "base/Scheduler.h"

#include <QElapsedTimer>

// The production scheduler: Qt timers on the main thread and the monotonic clock.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    [[nodiscard]] Milliseconds now() const override;
    [[nodiscard]] QDateTime currentDateTime() const override;
    using Scheduler::after;
    WorkItem after(Milliseconds delay, std::function<void()> work) override;

private:
    QElapsedTimer m_clock;
    QObject* m_context; // lives in the main thread; timers die with it
};
