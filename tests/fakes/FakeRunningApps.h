/*
 * Answers whether an application is running from a set the test edits, guarding the set with a
 * mutex so queries and edits may come from different threads.
 */
#pragma once

#include "platform/RunningApps.h"

#include <QSet>
#include <QString>
#include <atomic>
#include <mutex>

// Running applications by bundle identifier, as the test sets them; callable from any thread.
class FakeRunningApps final : public RunningApps {
public:
    bool isRunning(const QString& bundleIdentifier) const override {
        // Counted atomically before the lock is taken, so every query is counted, whether or not
        // the identifier is present.
        ++checks;
        std::lock_guard lock(m_mutex);
        return m_running.contains(bundleIdentifier);
    }
    void setRunning(const QString& bundleIdentifier, bool running) {
        std::lock_guard lock(m_mutex);
        if (running)
            m_running.insert(bundleIdentifier);
        else
            m_running.remove(bundleIdentifier);
    }

    mutable std::atomic<int> checks{0};

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_running;
};
