#pragma once

#include "base/Log.h"

#include <QSet>
#include <QString>

#include <mutex>

// Logs a failure that may repeat many times (a save on a full disk) once per kind, until the
// operation succeeds again. Safe to use from several threads.
class FailureLog {
public:
    explicit FailureLog(const QLoggingCategory& category) : m_category(category) {}

    // Logs `message` unless a failure of `kind` has been logged since the last success.
    void failed(const QString& kind, const QString& message);
    void succeeded();

private:
    const QLoggingCategory& m_category;
    std::mutex m_mutex;
    QSet<QString> m_logged;
};
