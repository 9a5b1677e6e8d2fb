#pragma once

#include <QString>

// The list of running applications.
class RunningApps {
public:
    virtual ~RunningApps() = default;

    // True when an application with this bundle identifier runs and has not terminated.
    [[nodiscard]] virtual bool isRunning(const QString& bundleIdentifier) const = 0;
};
