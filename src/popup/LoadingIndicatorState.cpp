/*
 * Steps the busy indicator through 1, 3, 5, 7 and 9 lit bars on the clock's scheduler while
 * running. Each step emits opacitiesChanged and schedules the next one, so the loop lasts until
 * setRunning(false) cancels the pending tick. Without a clock nothing is scheduled; setting a
 * clock later starts the loop if the indicator is running.
 */
#include "popup/LoadingIndicatorState.h"

#include "base/Scheduler.h"
#include "popup/AnimationClock.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
constexpr std::array<int, 5> steps{1, 3, 5, 7, 9};
}

LoadingIndicatorState::LoadingIndicatorState(QObject* parent) : QObject(parent) {}

void LoadingIndicatorState::setClock(AnimationClock* clock) {
    if (m_clock == clock)
        return;
    m_clock = clock;
    Q_EMIT clockChanged();
    if (m_running)
        scheduleStep();
}

void LoadingIndicatorState::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    // The pending tick is cancelled before the step resets, so a tick left from the last run
    // cannot advance the new one. Starting and stopping both go back to one bar.
    m_tick.cancel();
    if (std::exchange(m_step, 0) != 0)
        Q_EMIT opacitiesChanged();
    if (running)
        scheduleStep();
    Q_EMIT runningChanged();
}

void LoadingIndicatorState::scheduleStep() {
    if (!m_clock)
        return;
    m_tick.schedule(m_clock->scheduler(), stepDuration, [this] {
        // After the ninth bar's step the index wraps to 0, which is one bar again.
        m_step = (m_step + 1) % int(steps.size());
        Q_EMIT opacitiesChanged();
        scheduleStep();
    });
}

int LoadingIndicatorState::litBars() const {
    return steps[m_step];
}

double LoadingIndicatorState::barOpacity(int bar, int lit) {
    // With lit = 5, half is 2 and bars 2 to 6 are lit: bar 4 gets 1, bars 3 and 5 get 0.82, bars 2
    // and 6 get 0.64. With 9 lit, bars 0 and 8 get 0.28.
    const int half = lit / 2;
    if (bar < 4 - half || bar > 4 + half)
        return 0;
    return std::max(0.25, 1 - 0.18 * std::abs(bar - 4));
}

QList<double> LoadingIndicatorState::opacities() const {
    QList<double> result;
    for (int bar = 0; bar < barCount; ++bar)
        result << barOpacity(bar, litBars());
    return result;
}
