#pragma once

#include "model/MusicService.h"
#include "services/spotify/SpotifyCollection.h"
#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/SpotifyMetadata.h"
#include "services/spotify/SpotifyServiceCaches.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <mutex>
#include <optional>

class DefaultsStore;
class HttpCancellation;
class HttpClient;
class QRandomGenerator;
class Scheduler;
class SettingsStore;
class SpotifyDesktop;
struct SpotifyPlayerState;
class SpotifyInternalAuth;

// What the Spotify service needs of the rest of the program besides its tokens and the network.
struct SpotifyServiceContext {
    SettingsStore& settings; // the username override and the playback order
    DefaultsStore& defaults; // the remembered Connect device
    Scheduler& scheduler;
    SpotifyDesktop& desktop;  // the Spotify desktop client on this computer
    QRandomGenerator& random; // the start track of a shuffled album
    QString hostName;         // this computer's name, as Connect devices are named
};

// The music service over Spotify's web services. One instance for the program's life, on the
// main thread; its caches are touched only under m_cacheMutex, one short block at a time.
// The operations live in SpotifyInternalService*.cpp by concern.
class SpotifyInternalService final : public QObject, public MusicService {
    Q_OBJECT
public:
    static const QString connectDeviceKey; // "spotifyConnectDeviceID"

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

    // One request to Spotify's web APIs with both tokens: `path` (with its query) on the web-API
    // origin. Renews the access token once after a 401. Gives the body of a 2xx reply; fails
    // with the token failures, the network's own failure, or sourceUnavailable naming the path.
    // `limits` replaces the web-API limits of the configuration.
    QCoro::Task<QByteArray> sendWebRequest(QString path, QByteArray method,
                                           std::optional<QByteArray> body,
                                           std::optional<QByteArray> contentType, QByteArray accept,
                                           std::optional<HttpLimits> limits = std::nullopt);

    // The account's username: the setting when it holds one, else asked once per access token.
    QCoro::Task<QString> currentUsername();

private:
    enum class Collection { savedAlbums, likedTracks };

    template <typename Block> auto withCaches(Block block) {
        std::lock_guard lock(m_cacheMutex);
        return block(m_caches);
    }
    static CollectionPaging pagingOf(SpotifyServiceCaches& caches, Collection collection);

    // Username
    QCoro::Task<QString> fetchUsernameFromPathfinder();

    // Library sources and playlists
    QCoro::Task<AlbumPage> loadCollectionPage(Collection collection, qint64 offset, qint64 limit);
    QCoro::Task<AlbumPage> loadPlaylistPage(QString playlistID, qint64 offset, qint64 limit);
    QCoro::Task<> ensureCollectionURIs(Collection collection, qint64 target);
    QCoro::Task<CollectionPage> fetchCollectionPage(Collection collection, QString token);
    QCoro::Task<QStringList> playlistTrackURIs(QString playlistID);
    QCoro::Task<QList<Album>> albumsForAlbumURIs(QStringList uris);
    QCoro::Task<QList<Album>> albumsForTrackURIs(QStringList uris);

    // Album metadata
    QCoro::Task<QList<MetadataEntity>> fetchExtendedMetadata(QStringList uris, int kind);
    QCoro::Task<QList<SpotifyAlbumDetails>> fetchAlbumDetails(QStringList albumURIs);
    QCoro::Task<QList<AlbumTrack>> fetchTracks(QStringList trackURIs);
    QCoro::Task<std::optional<QString>> albumIDForTrack(QString trackID);
    void cacheAlbumDetails(const SpotifyAlbumDetails& details);

    // The desktop client and Connect playback
    // The desktop client's player; nothing when the client does not run or cannot answer.
    QCoro::Task<std::optional<SpotifyPlayerState>> readSpotifyPlayer();
    QCoro::Task<> playWithContext(QString contextID, std::optional<QString> trackURI);
    QCoro::Task<QString> findConnectDevice();
    QCoro::Task<QString> lookUpClusterDevice();
    QCoro::Task<> transferPlayback(QString deviceID);
    QCoro::Task<> sendPlayCommand(QString deviceID, QString contextID,
                                  std::optional<QString> trackURI);
    void rememberConnectDevice(const QString& deviceID);

    // Artwork and Canvas
    // Whether a cover or Canvas video may come from a URL.
    std::function<bool(const QUrl&)> mediaUrlFilter() const;
    QCoro::Task<QByteArray> download(QUrl url);

    SpotifyInternalAuth& m_auth;
    HttpClient& m_http;
    // Carried by every request of this object, so that none outlives it.
    const std::shared_ptr<HttpCancellation> m_requests;
    const SpotifyConfiguration m_configuration;
    SpotifyServiceContext m_context;
    std::mutex m_cacheMutex;
    SpotifyServiceCaches m_caches;
};
