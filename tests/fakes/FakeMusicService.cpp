/*
 * Implements the test double for MusicService by forwarding each override to the member of the
 * same name in ops, which records the call and supplies the scripted answer. Every member of ops
 * shares one pointer to m_callLog, so callLog() shows all operations interleaved in call order.
 */
#include "fakes/FakeMusicService.h"

// Stringifies the member's own name and passes the shared log, so the name logged for an operation
// always matches the member that records it; ensureAuthorized is logged as "ensureAuthorized".
#define FAKE_OPERATION(name) name(QStringLiteral(#name), log)

FakeMusicService::Operations::Operations(QStringList* log)
    : FAKE_OPERATION(ensureAuthorized), FAKE_OPERATION(loadAlbums), FAKE_OPERATION(loadPlaylists),
      FAKE_OPERATION(fetchNowPlayingAlbumID), FAKE_OPERATION(fetchCurrentTrackID),
      FAKE_OPERATION(loadTracks), FAKE_OPERATION(forceLoadTracks), FAKE_OPERATION(playAlbum),
      FAKE_OPERATION(playTrack), FAKE_OPERATION(checkAlbumPlaying), FAKE_OPERATION(prewarm),
      FAKE_OPERATION(loadArtwork), FAKE_OPERATION(loadCanvasURLs), FAKE_OPERATION(clearCaches),
      FAKE_OPERATION(checkLibraryUnchanged), FAKE_OPERATION(pruneTrackCache) {}

#undef FAKE_OPERATION

// ops receives the address of m_callLog, which is declared earlier and so is constructed before
// ops uses it.
FakeMusicService::FakeMusicService() : ops(&m_callLog) {}

QCoro::Task<> FakeMusicService::ensureAuthorized() {
    // Returns the task produced by the FakeOperation, so the caller awaits exactly the answer the
    // test queued, held or set.
    return ops.ensureAuthorized();
}

QCoro::Task<AlbumPage> FakeMusicService::loadAlbums(ShowOnOpenSource source,
                                                    std::optional<QString> playlistID,
                                                    qint64 offset, qint64 limit) {
    return ops.loadAlbums(source, std::move(playlistID), offset, limit);
}

QCoro::Task<QList<UserPlaylist>> FakeMusicService::loadPlaylists() {
    return ops.loadPlaylists();
}

QCoro::Task<std::optional<QString>> FakeMusicService::fetchNowPlayingAlbumID() {
    return ops.fetchNowPlayingAlbumID();
}

QCoro::Task<std::optional<QString>> FakeMusicService::fetchCurrentTrackID() {
    return ops.fetchCurrentTrackID();
}

QCoro::Task<QList<AlbumTrack>> FakeMusicService::loadTracks(Album album) {
    return ops.loadTracks(std::move(album));
}

QCoro::Task<QList<AlbumTrack>> FakeMusicService::forceLoadTracks(Album album, bool force) {
    return ops.forceLoadTracks(std::move(album), force);
}

QCoro::Task<> FakeMusicService::playAlbum(Album album) {
    return ops.playAlbum(std::move(album));
}

QCoro::Task<> FakeMusicService::playTrack(Album album, AlbumTrack track) {
    return ops.playTrack(std::move(album), std::move(track));
}

QCoro::Task<bool> FakeMusicService::checkAlbumPlaying(Album album) {
    return ops.checkAlbumPlaying(std::move(album));
}

QCoro::Task<> FakeMusicService::prewarm() {
    return ops.prewarm();
}

QCoro::Task<std::optional<QImage>> FakeMusicService::loadArtwork(Album album, int size) {
    return ops.loadArtwork(std::move(album), size);
}

QCoro::Task<QHash<QString, QUrl>> FakeMusicService::loadCanvasURLs(Album album,
                                                                   QStringList trackIDs) {
    return ops.loadCanvasURLs(std::move(album), std::move(trackIDs));
}

void FakeMusicService::clearCaches() {
    // Synchronous, so there is no answer to script: the call is only recorded.
    ops.clearCaches.record();
}

QCoro::Task<bool> FakeMusicService::checkLibraryUnchanged() {
    return ops.checkLibraryUnchanged();
}

void FakeMusicService::pruneTrackCache(QSet<QString> keeping) {
    // The set is recorded as the call's argument, letting a test read which IDs were kept.
    ops.pruneTrackCache.record(std::move(keeping));
}
