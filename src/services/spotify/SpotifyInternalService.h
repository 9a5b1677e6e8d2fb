#pragma once

#include "model/MusicService.h"
#include "services/spotify/SpotifyAlbumMetadata.h"
#include "services/spotify/SpotifyArtwork.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/SpotifyConnectPlayer.h"
#include "services/spotify/SpotifyContext.h"
#include "services/spotify/SpotifyLibrary.h"
#include "services/spotify/SpotifyNowPlaying.h"

#include <QByteArray>
#include <QObject>
#include <optional>

class HttpClient;
class SpotifyInternalAuth;

// The music service over Spotify's web services. One instance for the program's life, on the
// main thread. Each operation is answered by the part that owns its concern; the parts share the
// authorization, the web client and the caches through one context.
class SpotifyInternalService final : public QObject, public MusicService {
    Q_OBJECT
public:
    static inline const QString& connectDeviceKey = SpotifyConnectPlayer::connectDeviceKey;

    SpotifyInternalService(SpotifyInternalAuth& auth, HttpClient& http,
                           SpotifyConfiguration configuration, SpotifyServiceContext context,
                           QObject* parent = nullptr);
    // Ends its requests in flight first: their callers see CancelledError or no result.
    ~SpotifyInternalService() override;

    QCoro::Task<> ensureAuthorized() override;
    QCoro::Task<AlbumPage> loadAlbums(ShowOnOpenSource source, std::optional<QString> playlistID,
                                      qint64 offset, qint64 limit) override;
    QCoro::Task<QList<UserPlaylist>> loadPlaylists() override;
    QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID() override;
    QCoro::Task<std::optional<QString>> fetchCurrentTrackID() override;
    QCoro::Task<QList<AlbumTrack>> loadTracks(Album album) override;
    QCoro::Task<> playAlbum(Album album) override;
    QCoro::Task<> playTrack(Album album, AlbumTrack track) override;
    QCoro::Task<bool> checkAlbumPlaying(Album album) override;
    QCoro::Task<> prewarm() override;
    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size) override;
    QCoro::Task<QHash<QString, QUrl>> loadCanvasURLs(Album album, QStringList trackIDs) override;
    void clearCaches() override;
    void cancelRequests() override;

    // See SpotifyWebClient::sendWebRequest.
    QCoro::Task<QByteArray> sendWebRequest(QString path, QByteArray method,
                                           std::optional<QByteArray> body,
                                           std::optional<QByteArray> contentType, QByteArray accept,
                                           std::optional<HttpLimits> limits = std::nullopt);
    // The account's username: the setting when it holds one, else asked once per access token.
    QCoro::Task<QString> currentUsername();

private:
    // Declared first: every part reaches it.
    SpotifyContext m_context;
    SpotifyAlbumMetadata m_metadata;
    SpotifyLibrary m_library;
    SpotifyNowPlaying m_nowPlaying;
    SpotifyConnectPlayer m_player;
    SpotifyArtwork m_artwork;
};
