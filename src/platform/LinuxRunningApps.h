#pragma once

#include "platform/RunningApps.h"

// Applications known here by their bundle identifier: the Spotify desktop client
// ("com.spotify.client") runs when its MPRIS name is on the session bus or a process named
// "spotify" exists. The Music app never runs on Linux. Safe to call from any thread.
class LinuxRunningApps final : public RunningApps {
public:
    [[nodiscard]] bool isRunning(const QString& bundleIdentifier) const override;

    static bool spotifyIsRunning();
    // Whether a process of this exact name (its /proc comm) runs, in the given proc folder.
    static bool processNamed(const QString& name,
                             const QString& procFolder = QStringLiteral("/proc"));
};
