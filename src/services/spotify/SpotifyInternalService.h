#pragma once

#include "model/MusicService.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/SpotifyServiceCaches.h"

#include <QByteArray>
#include <QObject>
#include <mutex>
#include <optional>

class HttpClient;
class SpotifyInternalAuth;

// The music service over Spotify's web services. One instance for the program's life, on the
// main thread; its caches are touched only under m_cacheMutex, one short block at a time.
class SpotifyInternalService final : public QObject, public MusicService {
    Q_OBJECT
public:
    SpotifyInternalService(SpotifyInternalAuth& auth, HttpClient& http,
                           SpotifyConfiguration configuration, QObject* parent = nullptr);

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

    // One request to Spotify's web APIs with both tokens: `path` (with its query) on the web-API
    // origin. Renews the access token once after a 401. Gives the body of a 2xx reply; fails
    // with the token failures, the network's own failure, or sourceUnavailable naming the path.
    QCoro::Task<QByteArray> sendWebRequest(QString path, QByteArray method,
                                           std::optional<QByteArray> body,
                                           std::optional<QByteArray> contentType,
                                           QByteArray accept);

private:
    template <typename Block> auto withCaches(Block block) {
        std::lock_guard lock(m_cacheMutex);
        return block(m_caches);
    }

    SpotifyInternalAuth& m_auth;
    HttpClient& m_http;
    const SpotifyConfiguration m_configuration;
    std::mutex m_cacheMutex;
    SpotifyServiceCaches m_caches;
};
