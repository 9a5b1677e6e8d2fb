#pragma once

#include "platform/SpotifyDesktop.h"

#include <QDBusConnection>
#include <QString>
#include <optional>

// The Spotify client on Linux through its MPRIS interface on the session bus. The player's state
// comes from its PlaybackStatus and Metadata (the track's "xesam:url", else "mpris:trackid");
// activating starts the client with `startCommand`, detached. Every bus call is asynchronous.
// Hiding iconifies the client's X11 windows on `x11Display` (empty: DISPLAY's): those of the
// process that activating started and those of the class "spotify".
class MprisSpotifyDesktop final : public SpotifyDesktop {
public:
    static const QString serviceName; // "org.mpris.MediaPlayer2.spotify"

    explicit MprisSpotifyDesktop(QString startCommand = QStringLiteral("spotify"),
                                 QString busName = serviceName,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QByteArray x11Display = {});

    QCoro::Task<bool> isRunning() override;
    QCoro::Task<std::optional<SpotifyPlayerState>> playerState() override;
    QCoro::Task<bool> activate() override;
    void hide() override;

private:
    QString m_startCommand;
    QString m_busName;
    QDBusConnection m_bus;
    QByteArray m_x11Display;
    std::optional<qint64> m_startedProcessID;
};
