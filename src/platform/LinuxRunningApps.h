#pragma once

#include "platform/RunningApps.h"

// No application here is known by a bundle identifier: the Music app never runs on Linux.
class LinuxRunningApps final : public RunningApps {
public:
    bool isRunning(const QString& bundleIdentifier) const override;
};
