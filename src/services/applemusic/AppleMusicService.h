#pragma once

#include "base/Scheduler.h"
#include "base/SerialQueue.h"
#include "model/AlbumTrack.h"
#include "model/Enumerations.h"
#include "model/MusicService.h"
#include "platform/AppPaths.h"
#include "platform/RunningApps.h"
#include "platform/ScriptHost.h"
#include "platform/Workspace.h"
#include "services/applemusic/AsyncMutex.h"
#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/LibraryScanState.h"
#include "services/applemusic/MusicAppScripts.h"
#include "services/applemusic/TrackCacheFile.h"

#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <functional>
#include <mutex>
#include <optional>

// The music service over the Music app, driven by AppleScript. Its caches live behind one serial
// queue and are touched only in short blocks on it; scripts run on the script host's threads
// while the calling task waits, never on the main thread. The track-list file is read and written
// on a second queue, in the order the cache queue asked, so no wait for a cache block is a wait
// for the disk.
class AppleMusicService final : public MusicService {
public:
    static inline const QString musicBundleIdentifier = QStringLiteral("com.apple.Music");

    // The playback order setting. Called on the thread that asks to play, before the play's
    // first suspension: the popup asks on the main thread, where the settings live.
    using PlaybackOrderSource = std::function<PlaybackOrder()>;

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

    // The bridge to the Music app.
    bool isMusicRunning() const;
    // The script's text, or none. With force off and the Music app closed nothing runs; with
    // force on the Music app is started when needed. A failure is logged.
    QCoro::Task<std::optional<QString>> runAppleScript(QString source, bool force);
    // The library's track count, or none.
    QCoro::Task<std::optional<qint64>> countLibraryTracks(bool force);

    // The location of the track-list cache file; empty without an application folder.
    QString trackCacheFile() const;
    // Waits until the file holds every change queued so far (tests and benchmarks).
    void waitForTrackFile();
    // Queues `block` with the file's reads and writes: one that waits holds back those queued
    // after it (tests).
    void queueTrackFileWork(std::function<void()> block);

private:
    // What a scan step achieved: a batch was merged (or there was nothing left to read), or the
    // Music app could not answer and nothing changed.
    enum class ScanStep { advanced, appUnavailable };

    QCoro::Task<ScriptOutcome<QString>> runGatedScript(QString source, bool force);
    QCoro::Task<AlbumPage> loadLibraryPage(qint64 offset, qint64 limit);
    // Reads the next batch unless the scan is complete or holds `wanted` albums by then.
    QCoro::Task<ScanStep> scanNextBatch(bool force, qint64 wanted);
    QCoro::Task<std::optional<QList<TrackRow>>> scanRange(qint64 first, qint64 last, bool force);
    QCoro::Task<AlbumPage> loadTrackSourcePage(QString script, QString failureMessage,
                                               qint64 offset, qint64 limit);
    // Album tracks.
    QCoro::Task<QList<AlbumTrack>> loadSingleTrack(QString persistentID, bool force);
    // The album's cached list (the file merged in first, memory winning), if there is one.
    QCoro::Task<std::optional<QList<AlbumTrack>>> cachedTracks(QString albumID);
    QCoro::Task<QList<AlbumTrack>> fetchAlbumTracks(QString title, QString artist, bool force);
    // The album's tracks in a reply of the album-tracks script; their database IDs are noted.
    QList<AlbumTrack> readAlbumReply(const QString& reply, const QString& artist);
    void refreshTracksInBackground(const Album& album);
    void storeTracks(const QString& albumID, QList<AlbumTrack> tracks);
    // Merges the file into memory (memory winning) once per run and again after a clear.
    QCoro::Task<> mergeTrackFile();
    // Runs inside a block on the cache queue: queues the write of the lists in memory. Before
    // the file is merged in, the file's own lists that `keeping` allows are written along.
    void queueTrackFileSave(std::optional<QSet<QString>> keeping = std::nullopt);

    // Playback.
    QCoro::Task<> playSingleTrack(QString persistentID, std::optional<ApplicationHandle> frontmost);
    QCoro::Task<> playTrackList(QList<MusicAppScripts::PlayListEntry> entries);
    void reactivateApplication(std::optional<ApplicationHandle> application);

    // Artwork: the first track's cover that decodes, trying the IDs in order.
    QCoro::Task<std::optional<QImage>> artworkOfTracks(QStringList persistentIDs, int maxPixelSize);
    QCoro::Task<std::optional<QImage>> decodeArtwork(QString script, int maxPixelSize);

    QStringList knownTrackIDs(const QString& albumID);
    // The library's track count when the scan read it all, else none.
    std::optional<qint64> completedScanTotal();

    ScriptHost& m_scripts;
    RunningApps& m_runningApps;
    Scheduler& m_scheduler;
    const AppPaths m_paths;
    Workspace& m_workspace;
    const PlaybackOrderSource m_playbackOrder;
    QRandomGenerator& m_random;
    // Ties background refreshes to this service's lifetime.
    QObject m_taskContext;

    // Reached only inside blocks on m_cacheQueue.
    struct Caches {
        LibraryScanState scan;
        QHash<QString, QList<AlbumTrack>> tracksByAlbum;
        bool tracksDiskCacheLoaded = false;
        // The read that the next merge takes, while one is queued or running.
        std::optional<QFuture<TrackLists>> trackFileRead;
        // Counts the clears; a read or write of an older generation is dropped.
        quint64 trackCacheGeneration = 0;
        // Albums whose cached list has had its one background refresh of this run.
        QSet<QString> refreshingTracks;
    };
    Caches m_caches;
    // The generation that writes of the file must belong to. A write holds the mutex from its
    // check to its commit, and clearCaches from its reset to the file's removal.
    std::mutex m_trackFileMutex;
    quint64 m_trackFileGeneration = 0;
    // Declared in this order so that each stops (running what is queued) before what it uses
    // goes: cache blocks queue file work.
    SerialQueue m_fileQueue{QStringLiteral("Pendrel.AppleMusicService.file")};
    SerialQueue m_cacheQueue{QStringLiteral("Pendrel.AppleMusicService")};
    // One library batch at a time, so that overlapping page requests never read a range twice.
    AsyncMutex m_batchMutex;
};
