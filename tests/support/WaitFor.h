#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>

// Runs the event loop until `condition` holds or `timeout` passes (real time); returns the
// condition.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    QDeadlineTimer deadline(timeout);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

// Keeps the event loop turning for `duration`.
inline void spin(std::chrono::milliseconds duration) {
    waitFor([] { return false; }, duration);
}
