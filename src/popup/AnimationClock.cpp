/*
 * Converts the scheduler's clock reading into floating-point seconds for the animations.
 */
#include "popup/AnimationClock.h"

#include "base/Scheduler.h"

AnimationClock::AnimationClock(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

double AnimationClock::seconds() const {
    return std::chrono::duration<double>(m_scheduler.now()).count();
}
