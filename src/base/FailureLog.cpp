#include "base/FailureLog.h"

#include "base/Log.h"

void FailureLog::failed(const QString& kind, const QString& message) {
    {
        std::lock_guard lock(m_mutex);
        if (m_logged.contains(kind))
            return;
        m_logged.insert(kind);
    }
    logLine(message);
}

void FailureLog::succeeded() {
    std::lock_guard lock(m_mutex);
    m_logged.clear();
}
