/*
 * Implements the music service by forwarding each call to the part that owns it: library,
 * metadata, now playing, Connect player and artwork. Every part is built on one SpotifyContext
 * holding the authorization, the web client and the mutex-guarded caches. Only ensureAuthorized,
 * prewarm, clearCaches and cancelRequests do work here; the other methods return the part's task
 * directly.
 */
#include "services/spotify/SpotifyInternalService.h"

#include "model/MusicServiceError.h"
#include "services/spotify/SpotifyInternalAuth.h"

#include <QPointer>

// Initialization follows declaration order: the context first, then metadata, which library, now
// playing and player receive by reference.
SpotifyInternalService::SpotifyInternalService(SpotifyInternalAuth& auth, HttpClient& http,
                                               SpotifyConfiguration configuration,
                                               SpotifyServiceContext context, QObject* parent)
    : QObject(parent), m_context(auth, http, std::move(configuration), std::move(context)),
      m_metadata(m_context), m_library(m_context, m_metadata), m_nowPlaying(m_context, m_metadata),
      m_player(m_context, m_metadata), m_artwork(m_context) {}

SpotifyInternalService::~SpotifyInternalService() {
    // Whatever resumes now finds every part whole; later it would find them gone.
    cancelRequests();
}

// Cancels through the web client, which every part reaches through the context.
void SpotifyInternalService::cancelRequests() {
    m_context.web().cancelRequests();
}

// Waits for the stored tokens before reading the login flag, because the flag reads false until
// that read ends; without tokens it throws spotifyNotAuthorized.
QCoro::Task<> SpotifyInternalService::ensureAuthorized() {
    QPointer<SpotifyInternalService> self(this);
    QCoro::Task<> read = m_context.auth().storedTokensRead();
    co_await std::move(read);
    // The service may be destroyed during the wait; then only CancelledError is thrown.
    if (!self)
        throw CancelledError();
    if (!m_context.auth().isLoggedIn())
        throw MusicServiceError::spotifyNotAuthorized();
    co_return;
}

// Each error is swallowed so warming up never fails the caller; a destroyed service skips the
// second step.
QCoro::Task<> SpotifyInternalService::prewarm() {
    QPointer<SpotifyInternalService> self(this);
    // Both steps run: the client token needs no login.
    try {
        co_await m_context.auth().validAccessToken();
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    try {
        co_await m_context.auth().validClientToken();
    } catch (const std::exception&) {
    }
}

void SpotifyInternalService::clearCaches() {
    // Runs clear() under the cache mutex, like every other cache access.
    m_context.withCaches([](SpotifyServiceCaches& caches) { caches.clear(); });
}

QCoro::Task<QByteArray> SpotifyInternalService::sendWebRequest(
    QString path, QByteArray method, std::optional<QByteArray> body,
    std::optional<QByteArray> contentType, QByteArray accept, std::optional<HttpLimits> limits) {
    return m_context.web().sendWebRequest(std::move(path), std::move(method), std::move(body),
                                          std::move(contentType), std::move(accept),
                                          std::move(limits));
}

QCoro::Task<QString> SpotifyInternalService::currentUsername() {
    return m_library.currentUsername();
}

QCoro::Task<AlbumPage> SpotifyInternalService::loadAlbums(ShowOnOpenSource source,
                                                          std::optional<QString> playlistID,
                                                          qint64 offset, qint64 limit) {
    return m_library.loadAlbums(source, std::move(playlistID), offset, limit);
}

QCoro::Task<QList<UserPlaylist>> SpotifyInternalService::loadPlaylists() {
    return m_library.loadPlaylists();
}

QCoro::Task<QList<AlbumTrack>> SpotifyInternalService::loadTracks(Album album) {
    return m_metadata.loadTracks(std::move(album));
}

QCoro::Task<std::optional<QString>> SpotifyInternalService::fetchNowPlayingAlbumID() {
    return m_nowPlaying.fetchNowPlayingAlbumID();
}

QCoro::Task<std::optional<QString>> SpotifyInternalService::fetchCurrentTrackID() {
    return m_nowPlaying.fetchCurrentTrackID();
}

QCoro::Task<bool> SpotifyInternalService::checkAlbumPlaying(Album album) {
    return m_nowPlaying.checkAlbumPlaying(std::move(album));
}

QCoro::Task<> SpotifyInternalService::playAlbum(Album album) {
    return m_player.playAlbum(std::move(album));
}

QCoro::Task<> SpotifyInternalService::playTrack(Album album, AlbumTrack track) {
    return m_player.playTrack(std::move(album), std::move(track));
}

QCoro::Task<std::optional<QImage>> SpotifyInternalService::loadArtwork(Album album, int size) {
    return m_artwork.loadArtwork(std::move(album), size);
}

QCoro::Task<QHash<QString, QUrl>> SpotifyInternalService::loadCanvasURLs(Album,
                                                                         QStringList trackIDs) {
    // Only the track IDs are passed on to the artwork part.
    return m_artwork.loadCanvasURLs(std::move(trackIDs));
}
