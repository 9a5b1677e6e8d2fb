#pragma once

#include <QString>
#include <QStringList>

// Keeps the program's log lines as they are logged, from construction to destruction, so that a
// test can wait for one; each goes on to the handler installed before. One at a time.
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // The lines so far that contain `text`.
    [[nodiscard]] QStringList lines(const QString& text) const;
};
