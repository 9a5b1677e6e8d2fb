#pragma once

#include "base/Scheduler.h"
#include "model/MusicService.h"
#include "platform/AppPaths.h"
#include "platform/RunningApps.h"
#include "platform/ScriptHost.h"
#include "platform/Workspace.h"
#include "services/applemusic/LibraryScanner.h"
#include "services/applemusic/MusicAppAlbumTracks.h"
#include "services/applemusic/MusicAppArtwork.h"
#include "services/applemusic/MusicAppContext.h"
#include "services/applemusic/MusicAppNowPlaying.h"
#include "services/applemusic/MusicAppPlayer.h"
#include "services/applemusic/MusicAppTrackSources.h"
#include "services/applemusic/TrackListCache.h"

#include <QRandomGenerator>
#include <functional>
#include <optional>

// The music service over the Music app, driven by AppleScript. Each operation is answered by the
// part of the service that owns its concern; the parts share the bridge to the Music app and the
// library scan's state through one context, whose serial queue guards every cache of the service.
class AppleMusicService final : public MusicService {
public:
    using PlaybackOrderSource = MusicAppPlayer::PlaybackOrderSource;

    // `random` shuffles albums on the thread that asks to play.
    AppleMusicService(ScriptHost& scripts, RunningApps& runningApps, Scheduler& scheduler,
                      AppPaths paths, Workspace& workspace, PlaybackOrderSource playbackOrder,
                      QRandomGenerator& random);
    ~AppleMusicService() override;

    QCoro::Task<> ensureAuthorized() override;
    QCoro::Task<AlbumPage> loadAlbums(ShowOnOpenSource source, std::optional<QString> playlistID,
                                      qint64 offset, qint64 limit) override;
    QCoro::Task<QList<UserPlaylist>> loadPlaylists() override;
    QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID() override;
    QCoro::Task<std::optional<QString>> fetchCurrentTrackID() override;
    QCoro::Task<QList<AlbumTrack>> loadTracks(Album album) override;
    QCoro::Task<QList<AlbumTrack>> forceLoadTracks(Album album, bool force) override;
    QCoro::Task<> playAlbum(Album album) override;
    QCoro::Task<> playTrack(Album album, AlbumTrack track) override;
    QCoro::Task<bool> checkAlbumPlaying(Album album) override;
    QCoro::Task<> prewarm() override;
    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size) override;
    QCoro::Task<QHash<QString, QUrl>> loadCanvasURLs(Album album, QStringList trackIDs) override;
    void clearCaches() override;
    QCoro::Task<bool> checkLibraryUnchanged() override;
    void pruneTrackCache(QSet<QString> keeping) override;

    // The library's track count, or none; with force on the Music app is started when needed.
    QCoro::Task<std::optional<qint64>> countLibraryTracks(bool force);

    // The location of the track-list cache file; empty without an application folder.
    [[nodiscard]] QString trackCacheFile() const;
    // Waits until the file holds every change queued so far (tests and benchmarks).
    void waitForTrackFile();
    // Queues `block` with the file's reads and writes: one that waits holds back those queued
    // after it (tests).
    void queueTrackFileWork(std::function<void()> block);

private:
    // Declared first: every part reaches it, and the parts that queue blocks on its queue run
    // them before they go.
    MusicAppContext m_context;
    TrackListCache m_trackCache;
    LibraryScanner m_library;
    MusicAppTrackSources m_trackSources;
    MusicAppAlbumTracks m_albumTracks;
    MusicAppPlayer m_player;
    MusicAppNowPlaying m_nowPlaying;
    MusicAppArtwork m_artwork;
};
