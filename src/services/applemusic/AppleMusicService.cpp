/*
 * Implements MusicService by handing each call to the part of the service that owns it: the
 * library scanner, track sources, album tracks, player, now playing, artwork or the track-list
 * cache. The constructor wires the parts together, so that the cache runs on the context's queue
 * and album tracks is shared by the player and artwork. Three operations finish at once and do no
 * work. clearCaches resets the scan and then empties the track cache.
 */
#include "services/applemusic/AppleMusicService.h"

// The parts are built in declaration order, which this list follows: the context first, then the
// cache on its queue, then album tracks before the player and artwork that are given it.
AppleMusicService::AppleMusicService(ScriptHost& scripts, RunningApps& runningApps,
                                     Scheduler& scheduler, AppPaths paths, Workspace& workspace,
                                     PlaybackOrderSource playbackOrder, QRandomGenerator& random)
    : m_context(scripts, runningApps),
      m_trackCache(m_context.cacheQueue(), paths.applicationFolder), m_library(m_context),
      m_trackSources(m_context), m_albumTracks(m_context, m_trackCache),
      m_player(m_context, m_albumTracks, scheduler, workspace, std::move(playbackOrder), random),
      m_nowPlaying(m_context), m_artwork(m_context, m_albumTracks) {}

// Defaulted, so the parts are destroyed in reverse declaration order and the context goes last.
AppleMusicService::~AppleMusicService() = default;

// ---- Answered at once ----

QCoro::Task<> AppleMusicService::ensureAuthorized() {
    // Completes at once without any check.
    co_return;
}

QCoro::Task<> AppleMusicService::prewarm() {
    co_return;
}

// No canvas URLs for this service: the result is always an empty map.
QCoro::Task<QHash<QString, QUrl>> AppleMusicService::loadCanvasURLs(Album, QStringList) {
    co_return QHash<QString, QUrl>{};
}

// ---- Albums ----

QCoro::Task<AlbumPage> AppleMusicService::loadAlbums(ShowOnOpenSource source,
                                                     std::optional<QString> playlistID,
                                                     qint64 offset, qint64 limit) {
    // Each source goes to its own loader; the return after the switch covers a value outside the
    // enumeration.
    switch (source) {
    case ShowOnOpenSource::recentlyPlayed:
        co_return co_await m_library.loadPage(offset, limit);
    case ShowOnOpenSource::dedicatedPlaylist:
        co_return co_await m_trackSources.loadPlaylistPage(std::move(playlistID), offset, limit);
    case ShowOnOpenSource::likedSongs:
        co_return co_await m_trackSources.loadLovedTracksPage(offset, limit);
    }
    co_return AlbumPage{};
}

QCoro::Task<QList<UserPlaylist>> AppleMusicService::loadPlaylists() {
    return m_trackSources.loadPlaylists();
}

QCoro::Task<bool> AppleMusicService::checkLibraryUnchanged() {
    return m_library.checkLibraryUnchanged();
}

// ---- Tracks and their cache ----

QCoro::Task<QList<AlbumTrack>> AppleMusicService::loadTracks(Album album) {
    // A plain load is the forced load with force turned off.
    return m_albumTracks.forceLoadTracks(std::move(album), false);
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::forceLoadTracks(Album album, bool force) {
    return m_albumTracks.forceLoadTracks(std::move(album), force);
}

void AppleMusicService::clearCaches() {
    m_library.resetLibraryScan();
    m_trackCache.clear();
}

void AppleMusicService::pruneTrackCache(QSet<QString> keeping) {
    // The set of album keys to keep is moved into the cache, which drops the lists that are not in
    // it.
    m_trackCache.prune(std::move(keeping));
}

QString AppleMusicService::trackCacheFile() const {
    return m_trackCache.file();
}

void AppleMusicService::waitForTrackFile() {
    m_trackCache.waitForFile();
}

void AppleMusicService::queueTrackFileWork(std::function<void()> block) {
    m_trackCache.queueFileWork(std::move(block));
}

// ---- Playback and what plays ----

QCoro::Task<> AppleMusicService::playAlbum(Album album) {
    return m_player.playAlbum(std::move(album));
}

QCoro::Task<> AppleMusicService::playTrack(Album album, AlbumTrack track) {
    return m_player.playTrack(std::move(album), std::move(track));
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchNowPlayingAlbumID() {
    return m_nowPlaying.fetchNowPlayingAlbumID();
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchCurrentTrackID() {
    return m_nowPlaying.fetchCurrentTrackID();
}

QCoro::Task<bool> AppleMusicService::checkAlbumPlaying(Album album) {
    return m_nowPlaying.checkAlbumPlaying(std::move(album));
}

// ---- Artwork ----

QCoro::Task<std::optional<QImage>> AppleMusicService::loadArtwork(Album album, int size) {
    return m_artwork.loadArtwork(std::move(album), size);
}

// ---- The bridge ----

QCoro::Task<std::optional<qint64>> AppleMusicService::countLibraryTracks(bool force) {
    return m_context.bridge().countLibraryTracks(force);
}
