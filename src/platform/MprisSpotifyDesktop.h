#pragma once

#include "platform/SpotifyDesktop.h"

#include <QDBusConnection>
#include <QString>

// The Spotify client on Linux through its MPRIS interface on the session bus. The current-track
// and playing-check scripts are answered from the player's PlaybackStatus and Metadata (the
// track's "xesam:url", else "mpris:trackid"); the activate script starts the client with
// `startCommand`, detached. Every bus call is asynchronous.
class MprisSpotifyDesktop final : public SpotifyDesktop {
public:
    static const QString serviceName; // "org.mpris.MediaPlayer2.spotify"

    explicit MprisSpotifyDesktop(QString startCommand = QStringLiteral("spotify"),
                                 QString busName = serviceName,
                                 QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<bool> isRunning() override;
    QCoro::Task<std::optional<QString>> runScript(QString source) override;
    QCoro::Task<bool> runCommand(QString source) override;
    void hide() override;

private:
    struct PlayerState {
        QString playbackStatus;
        QString trackURL; // empty when the player names no track
    };
    QCoro::Task<std::optional<PlayerState>> readPlayer();

    QString m_startCommand;
    QString m_busName;
    QDBusConnection m_bus;
};
