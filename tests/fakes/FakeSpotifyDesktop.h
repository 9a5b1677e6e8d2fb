#pragma once

#include "platform/SpotifyDesktop.h"

// A Spotify desktop client for tests: whether it runs, what its player reports, and what it was
// asked to do. Activating it makes it run.
class FakeSpotifyDesktop final : public SpotifyDesktop {
public:
    QCoro::Task<bool> isRunning() override {
        ++runningChecks;
        co_return running;
    }
    QCoro::Task<std::optional<SpotifyPlayerState>> playerState() override {
        ++playerReads;
        const std::optional<SpotifyPlayerState> reported = player;
        co_return reported;
    }
    QCoro::Task<bool> activate() override {
        ++activations;
        running = true;
        co_return true;
    }
    void hide() override { ++hideCount; }

    bool running = false;
    std::optional<SpotifyPlayerState> player; // nothing: the client cannot answer
    int runningChecks = 0;
    int playerReads = 0;
    int activations = 0;
    int hideCount = 0;
};
