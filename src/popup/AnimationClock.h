#pragma once

#include <QObject>

class Scheduler;

// The time the views animate on: the scheduler's monotonic clock in seconds, so that tests step
// the views' animations on virtual time.
class AnimationClock final : public QObject {
    Q_OBJECT
public:
    explicit AnimationClock(Scheduler& scheduler, QObject* parent = nullptr);

    [[nodiscard]] double seconds() const;
    [[nodiscard]] Scheduler& scheduler() const { return m_scheduler; }

private:
    Scheduler& m_scheduler;
};
