#pragma once

#include <QSet>
#include <QString>

#include <mutex>

// Logs a failure that may repeat many times (a save on a full disk) once per kind, until the
// operation succeeds again. Safe to use from several threads.
class FailureLog {
public:
    // Logs `message` unless a failure of `kind` has been logged since the last success.
    void failed(const QString& kind, const QString& message);
    void succeeded();

private:
    std::mutex m_mutex;
    QSet<QString> m_logged;
};
