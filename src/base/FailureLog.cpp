/*
 * Keeps the set of kinds already reported under a mutex, and writes the warning after the lock is
 * released.
 */
#include "base/FailureLog.h"

void FailureLog::failed(const QString& kind, const QString& message) {
    {
        std::lock_guard lock(m_mutex);
        if (m_logged.contains(kind))
            return;
        m_logged.insert(kind);
    }
    qCWarning(m_category, "%s", qUtf8Printable(message));
}

void FailureLog::succeeded() {
    std::lock_guard lock(m_mutex);
    m_logged.clear();
}
