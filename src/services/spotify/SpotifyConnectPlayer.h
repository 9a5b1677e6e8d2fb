#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "services/spotify/SpotifyAlbumMetadata.h"
#include "services/spotify/SpotifyContext.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Plays an album or a track through Spotify Connect on this computer's desktop client: finds the
// client's device (starting the client when it does not run), moves playback there and sends the
// play command.
class SpotifyConnectPlayer {
public:
    static const QString connectDeviceKey; // "spotifyConnectDeviceID"

    SpotifyConnectPlayer(SpotifyContext& context, SpotifyAlbumMetadata& metadata);

    QCoro::Task<> playAlbum(Album album);
    QCoro::Task<> playTrack(Album album, AlbumTrack track);

private:
    QCoro::Task<> playWithContext(QString contextID, std::optional<QString> trackURI);
    QCoro::Task<QString> findConnectDevice();
    QCoro::Task<QString> lookUpClusterDevice();
    QCoro::Task<> transferPlayback(QString deviceID);
    QCoro::Task<> sendPlayCommand(QString deviceID, QString contextID,
                                  std::optional<QString> trackURI);
    void rememberConnectDevice(const QString& deviceID);

    SpotifyContext& m_context;
    SpotifyAlbumMetadata& m_metadata;
};
