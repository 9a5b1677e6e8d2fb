#pragma once

#include "platform/SpotifyDesktop.h"

#include <QHash>
#include <QStringList>

// A Spotify desktop client for tests: whether it runs, the reply to each script, and what it
// was asked to do. Starting it (the activate command) makes it run.
class FakeSpotifyDesktop final : public SpotifyDesktop {
public:
    QCoro::Task<bool> isRunning() override {
        ++runningChecks;
        co_return running;
    }
    QCoro::Task<std::optional<QString>> runScript(QString source) override {
        scripts.append(source);
        const auto reply = replies.constFind(source);
        if (reply == replies.cend())
            co_return std::nullopt;
        const QString text = *reply;
        co_return text;
    }
    QCoro::Task<bool> runCommand(QString source) override {
        commands.append(source);
        running = true;
        co_return true;
    }
    void hide() override { ++hideCount; }

    bool running = false;
    QHash<QString, QString> replies; // by script text
    QStringList scripts;
    QStringList commands;
    int runningChecks = 0;
    int hideCount = 0;
};
