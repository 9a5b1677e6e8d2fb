#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The Spotify desktop client's player as it reports it.
struct SpotifyPlayerState {
    enum class Playback { stopped, paused, playing };

    Playback playback = Playback::stopped;
    QString trackURL; // the current track's Spotify URL; empty when the player names none

    friend bool operator==(const SpotifyPlayerState&, const SpotifyPlayerState&) = default;
};

// The Spotify desktop client on this computer.
class SpotifyDesktop {
public:
    virtual ~SpotifyDesktop() = default;

    // Whether the client runs.
    virtual QCoro::Task<bool> isRunning() = 0;
    // What its player is doing; nothing when the client cannot answer.
    virtual QCoro::Task<std::optional<SpotifyPlayerState>> playerState() = 0;
    // Starts the client; whether it could be started.
    virtual QCoro::Task<bool> activate() = 0;
    // Hides the client's windows, where the desktop allows it.
    virtual void hide() = 0;
};
