#include "services/applemusic/AppleMusicService.h"

#include "base/Log.h"
#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumPaging.h"
#include "services/applemusic/AlbumTrackList.h"
#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/ArtworkThumbnail.h"
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/MusicAppScripts.h"
#include "services/applemusic/NowPlaying.h"

#include "base/Detached.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace {
const QString libraryUnreadable = QStringLiteral("Couldn't read your Apple Music library.");
const QString albumUnreadable = QStringLiteral("Couldn't read that album from Apple Music.");
const QString albumWontStart = QStringLiteral("Couldn't start that album in Apple Music.");
const QString trackWontStart = QStringLiteral("Couldn't start that track in Apple Music.");
constexpr Milliseconds reactivationDelay{150};

AppLaunch launchFor(bool force) {
    return force ? AppLaunch::allowed : AppLaunch::never;
}

AlbumPage pageWithMoreFlag(QList<Album> page, qint64 offset, qint64 available) {
    const bool hasMore = offset + page.size() < available;
    return AlbumPage{std::move(page), hasMore};
}
} // namespace

AppleMusicService::AppleMusicService(ScriptHost& scripts, RunningApps& runningApps,
                                     Scheduler& scheduler, AppPaths paths, Workspace& workspace,
                                     PlaybackOrderSource playbackOrder, QRandomGenerator& random)
    : m_scripts(scripts), m_runningApps(runningApps), m_scheduler(scheduler),
      m_paths(std::move(paths)), m_workspace(workspace), m_playbackOrder(std::move(playbackOrder)),
      m_random(random) {}

AppleMusicService::~AppleMusicService() = default;

// ---- The bridge ----

bool AppleMusicService::isMusicRunning() const {
    return m_runningApps.isRunning(musicBundleIdentifier);
}

QCoro::Task<ScriptOutcome<QString>> AppleMusicService::runGatedScript(QString source, bool force) {
    // Without force a closed Music app stays closed: nothing is even compiled.
    if (!force && !isMusicRunning())
        co_return ScriptOutcome<QString>::failure(
            {ScriptError::applicationNotRunning, QStringLiteral("Music isn't running.")});
    ScriptOutcome<QString> outcome = co_await m_scripts.runText(source, launchFor(force));
    if (!outcome.ok())
        logLine(QStringLiteral("AppleScript failed: ") + outcome.error().description());
    co_return outcome;
}

QCoro::Task<std::optional<QString>> AppleMusicService::runAppleScript(QString source, bool force) {
    const ScriptOutcome<QString> outcome = co_await runGatedScript(std::move(source), force);
    if (!outcome.ok())
        co_return std::nullopt;
    co_return outcome.value();
}

QCoro::Task<std::optional<qint64>> AppleMusicService::countLibraryTracks(bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::countLibraryTracks(), force);
    if (!reply)
        co_return std::nullopt;
    co_return readReplyInteger(*reply);
}

// ---- Requirements answered at once ----

QCoro::Task<> AppleMusicService::ensureAuthorized() {
    co_return;
}

QCoro::Task<> AppleMusicService::prewarm() {
    co_return;
}

QCoro::Task<QHash<QString, QUrl>> AppleMusicService::loadCanvasURLs(Album, QStringList) {
    co_return QHash<QString, QUrl>{};
}

// ---- Caches ----

QString AppleMusicService::trackCacheFile() const {
    if (m_paths.applicationFolder.isEmpty())
        return {};
    return QDir(m_paths.applicationFolder).filePath(QStringLiteral("tracks.json"));
}

void AppleMusicService::waitForTrackFile() {
    m_cacheQueue.sync([] {});
    m_fileQueue.sync([] {});
}

void AppleMusicService::clearCaches() {
    // Held from the reset to the removal, so a write queued before the clear never lands after it
    // and one queued after it lands after the removal.
    std::lock_guard lock(m_trackFileMutex);
    m_trackFileGeneration = m_cacheQueue.sync([this] {
        m_caches.scan.reset();
        m_caches.tracksByAlbum.clear();
        m_caches.tracksDiskCacheLoaded = false;
        m_caches.trackFileRead.reset();
        return ++m_caches.trackCacheGeneration;
    });
    const QString file = trackCacheFile();
    if (!file.isEmpty())
        QFile::remove(file);
}

QCoro::Task<bool> AppleMusicService::checkLibraryUnchanged() {
    const std::optional<qint64> total = completedScanTotal();
    if (!total)
        co_return false;
    const std::optional<qint64> count = co_await countLibraryTracks(false);
    co_return count == total;
}

std::optional<qint64> AppleMusicService::completedScanTotal() {
    return m_cacheQueue.sync(
        [this] { return m_caches.scan.complete() ? m_caches.scan.totalTracks() : std::nullopt; });
}

void AppleMusicService::pruneTrackCache(QSet<QString> keeping) {
    // Queued; later blocks see the pruned cache all the same. A prune early in the run keeps the
    // file's lists that it names: its save merges them in.
    m_cacheQueue.async([this, keeping = std::move(keeping)] {
        m_caches.tracksByAlbum.removeIf(
            [&keeping](const auto& entry) { return !keeping.contains(entry.key()); });
        queueTrackFileSave(keeping);
    });
}

void AppleMusicService::queueTrackFileSave(std::optional<QSet<QString>> keeping) {
    // The lists are shared, not copied, until memory changes again.
    m_fileQueue.async([this, memory = m_caches.tracksByAlbum,
                       merged = m_caches.tracksDiskCacheLoaded,
                       generation = m_caches.trackCacheGeneration, keeping = std::move(keeping)] {
        const QString file = trackCacheFile();
        const QByteArray json = encodeTrackLists(listsToSave(memory, merged, file, keeping));
        std::lock_guard lock(m_trackFileMutex);
        if (generation == m_trackFileGeneration)
            writeTrackCacheFile(file, json);
    });
}

QCoro::Task<> AppleMusicService::mergeTrackFile() {
    using PendingRead = std::pair<QFuture<TrackLists>, quint64>;
    const std::optional<PendingRead> pending =
        m_cacheQueue.sync([this]() -> std::optional<PendingRead> {
            if (m_caches.tracksDiskCacheLoaded)
                return std::nullopt;
            if (!m_caches.trackFileRead)
                m_caches.trackFileRead =
                    m_fileQueue.run([file = trackCacheFile()] { return readTrackCacheFile(file); });
            return PendingRead{*m_caches.trackFileRead, m_caches.trackCacheGeneration};
        });
    if (!pending)
        co_return;
    QFuture<TrackLists> read = pending->first;
    const TrackLists stored = co_await read;
    QFuture<void> merge = m_cacheQueue.run([this, stored, generation = pending->second] {
        if (m_caches.tracksDiskCacheLoaded || generation != m_caches.trackCacheGeneration)
            return; // merged by another request, or read before a clear
        m_caches.tracksDiskCacheLoaded = true;
        m_caches.trackFileRead.reset();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (!m_caches.tracksByAlbum.contains(it.key()))
                m_caches.tracksByAlbum.insert(it.key(), it.value());
    });
    co_await merge;
}

// ---- Albums ----

QCoro::Task<AlbumPage> AppleMusicService::loadAlbums(ShowOnOpenSource source,
                                                     std::optional<QString> playlistID,
                                                     qint64 offset, qint64 limit) {
    switch (source) {
    case ShowOnOpenSource::recentlyPlayed:
        co_return co_await loadLibraryPage(offset, limit);
    case ShowOnOpenSource::dedicatedPlaylist:
        if (!playlistID || playlistID->isEmpty())
            throw MusicServiceError::sourceUnavailable(
                QStringLiteral("Choose a playlist in Preferences."));
        co_return co_await loadTrackSourcePage(
            MusicAppScripts::playlistTracks(*playlistID),
            QStringLiteral("That playlist isn't in your Apple Music library."), offset, limit);
    case ShowOnOpenSource::likedSongs:
        co_return co_await loadTrackSourcePage(
            MusicAppScripts::lovedTracks(),
            QStringLiteral("Couldn't read your loved tracks from Apple Music."), offset, limit);
    }
    co_return AlbumPage{};
}

QCoro::Task<AlbumPage> AppleMusicService::loadLibraryPage(qint64 offset, qint64 limit) {
    // The Music app may be started only while nothing has been scanned in this run.
    const bool force =
        !isMusicRunning() && m_cacheQueue.sync([this] { return m_caches.scan.albums().isEmpty(); });

    if (offset == 0) {
        if (const std::optional<qint64> total = completedScanTotal()) {
            const std::optional<qint64> count = co_await countLibraryTracks(false);
            if (count && *count != *total)
                m_cacheQueue.sync([this] { m_caches.scan.reset(); });
        }
    }

    struct Snapshot {
        bool complete;
        bool hasLibrary;
        QList<Album> albums;
        QHash<QString, qint64> played;
    };
    const auto snapshot = [this] {
        return m_cacheQueue.sync([this] {
            const LibraryScanState& scan = m_caches.scan;
            return Snapshot{scan.complete(), scan.hasLibrary(), scan.albums(),
                            scan.playedSeconds()};
        });
    };

    Snapshot state = snapshot();
    if (state.complete && state.hasLibrary)
        co_return pageWithMoreFlag(lastPlayedPage(state.albums, state.played, offset, limit),
                                   offset, state.albums.size());

    if (isMusicRunning() || force) {
        const qint64 wanted = offset + limit;
        for (;;) {
            const bool needMore = m_cacheQueue.sync([this, wanted] {
                return !m_caches.scan.complete() && m_caches.scan.albums().size() < wanted;
            });
            if (!needMore)
                break;
            if (co_await scanNextBatch(force, wanted) == ScanStep::appUnavailable)
                break;
        }
        state = snapshot();
        AlbumPage page = pageWithMoreFlag(lastPlayedPage(state.albums, state.played, offset, limit),
                                          offset, state.albums.size());
        if (!state.complete)
            page.hasMore = true;
        co_return page;
    }

    // The Music app is closed and albums were scanned earlier: serve those without a script.
    co_return AlbumPage{lastPlayedPage(state.albums, state.played, offset, limit), false};
}

QCoro::Task<AppleMusicService::ScanStep> AppleMusicService::scanNextBatch(bool force,
                                                                          qint64 wanted) {
    // A second request waits for the batch in progress, then reads the state it left.
    const AsyncMutex::Lock lock = co_await m_batchMutex.lock();

    const auto [done, total] = m_cacheQueue.sync([this, wanted] {
        const LibraryScanState& scan = m_caches.scan;
        return std::pair{scan.complete() || scan.albums().size() >= wanted, scan.totalTracks()};
    });
    if (done)
        co_return ScanStep::advanced;
    if (!total) {
        const std::optional<qint64> count = co_await countLibraryTracks(force);
        if (!count || *count <= 0)
            throw MusicServiceError::sourceUnavailable(libraryUnreadable);
        m_cacheQueue.sync([this, count] { m_caches.scan.begin(*count); });
    }

    const std::optional<LibraryScanState::BatchRange> range =
        m_cacheQueue.sync([this] { return m_caches.scan.nextRange(); });
    // A reset cleared the count while it was read; the next step begins anew.
    if (!range)
        co_return ScanStep::advanced;
    if (range->last < range->first) {
        m_cacheQueue.sync([this] { m_caches.scan.markComplete(); });
        co_return ScanStep::advanced;
    }

    const std::optional<QList<TrackRow>> rows =
        co_await scanRange(range->first, range->last, force);
    if (!rows)
        co_return ScanStep::appUnavailable;
    const LibraryBatch batch = buildLibraryBatch(*rows);
    m_cacheQueue.sync([this, &batch, &range] { m_caches.scan.merge(batch, *range); });
    co_return ScanStep::advanced;
}

QCoro::Task<std::optional<QList<TrackRow>>> AppleMusicService::scanRange(qint64 first, qint64 last,
                                                                         bool force) {
    const ScriptOutcome<QString> batch =
        co_await runGatedScript(MusicAppScripts::libraryBatch(first, last), force);
    if (batch.ok())
        co_return parseTrackRows(batch.value());
    // The Music app quit or stopped answering: smaller scripts would fail the same way, and the
    // positions must stay unread so that a later page reads them.
    if (batch.error().isApplicationUnavailable())
        co_return std::nullopt;

    if (first < last) {
        const qint64 middle = (first + last) / 2;
        std::optional<QList<TrackRow>> rows = co_await scanRange(first, middle, force);
        if (!rows)
            co_return std::nullopt;
        const std::optional<QList<TrackRow>> rest = co_await scanRange(middle + 1, last, force);
        if (!rest)
            co_return std::nullopt;
        rows->append(*rest);
        co_return rows;
    }

    const ScriptOutcome<QString> single =
        co_await runGatedScript(MusicAppScripts::libraryTrack(first), force);
    if (single.ok())
        co_return parseTrackRows(single.value());
    if (single.error().isApplicationUnavailable())
        co_return std::nullopt;
    co_return QList<TrackRow>{}; // this one track cannot be read: it is left out
}

QCoro::Task<AlbumPage> AppleMusicService::loadTrackSourcePage(QString script,
                                                              QString failureMessage, qint64 offset,
                                                              qint64 limit) {
    if (!isMusicRunning())
        throw MusicServiceError::sourceUnavailable(failureMessage);
    const std::optional<QString> reply = co_await runAppleScript(std::move(script), false);
    if (!reply)
        throw MusicServiceError::sourceUnavailable(failureMessage);
    const QList<Album> albums = parseTrackAlbums(*reply);
    m_cacheQueue.sync([this, &albums] {
        QHash<QString, QStringList>& known = m_caches.scan.trackIDsByAlbum();
        for (const Album& album : albums) {
            QStringList& ids = known[album.groupingKey];
            if (!ids.contains(*album.trackID))
                ids.append(*album.trackID);
        }
    });
    co_return pageWithMoreFlag(albumPage(albums, offset, limit), offset, albums.size());
}

QCoro::Task<QList<UserPlaylist>> AppleMusicService::loadPlaylists() {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::playlists(), true);
    if (!reply)
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't read your playlists from Apple Music."));
    co_return parsePlaylists(*reply);
}

// ---- Album tracks ----

QCoro::Task<QList<AlbumTrack>> AppleMusicService::loadTracks(Album album) {
    co_return co_await forceLoadTracks(std::move(album), false);
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::forceLoadTracks(Album album, bool force) {
    if (album.trackID)
        co_return co_await loadSingleTrack(*album.trackID, force);
    const std::optional<QList<AlbumTrack>> cached = co_await cachedTracks(album.id);
    if (cached) {
        refreshTracksInBackground(album);
        co_return *cached;
    }
    QList<AlbumTrack> tracks = co_await fetchAlbumTracks(album.title, album.artist, force);
    storeTracks(album.id, tracks);
    co_return tracks;
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::loadSingleTrack(QString persistentID,
                                                                  bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::singleTrack(persistentID), force);
    const std::optional<ListedTrack> row =
        reply ? parseSingleListedTrack(*reply) : std::optional<ListedTrack>();
    if (!row)
        throw MusicServiceError::albumUnavailable();
    if (row->databaseID != 0)
        m_cacheQueue.sync([this, &row] {
            m_caches.scan.databaseIDByPersistentID().insert(row->id, row->databaseID);
        });
    co_return QList<AlbumTrack>{row->toAlbumTrack()};
}

QCoro::Task<std::optional<QList<AlbumTrack>>> AppleMusicService::cachedTracks(QString albumID) {
    // Awaited, not waited for: the first call of a run reads the file. The operands are named
    // because g++ 12 destroys a temporary of a co_await expression twice.
    QCoro::Task<> merged = mergeTrackFile();
    co_await std::move(merged);
    QFuture<std::optional<QList<AlbumTrack>>> entry = m_cacheQueue.run([this, albumID] {
        const auto found = m_caches.tracksByAlbum.constFind(albumID);
        return found == m_caches.tracksByAlbum.cend() ? std::optional<QList<AlbumTrack>>()
                                                      : std::optional(*found);
    });
    co_return co_await entry;
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::fetchAlbumTracks(QString title, QString artist,
                                                                   bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::albumTracks(title), force);
    if (!reply)
        throw MusicServiceError::playbackFailed(albumUnreadable);
    co_return readAlbumReply(*reply, artist);
}

QList<AlbumTrack> AppleMusicService::readAlbumReply(const QString& reply, const QString& artist) {
    const QList<ListedTrack> rows = albumRows(parseListedTracks(reply), artist);
    m_cacheQueue.sync([this, &rows] {
        for (const ListedTrack& row : rows)
            if (row.databaseID != 0)
                m_caches.scan.databaseIDByPersistentID().insert(row.id, row.databaseID);
    });
    QList<AlbumTrack> tracks;
    tracks.reserve(rows.size());
    for (const ListedTrack& row : rows)
        tracks.append(row.toAlbumTrack());
    return tracks;
}

void AppleMusicService::refreshTracksInBackground(const Album& album) {
    const bool first = m_cacheQueue.sync([this, &album] {
        if (m_caches.refreshingTracks.contains(album.id))
            return false;
        m_caches.refreshingTracks.insert(album.id);
        return true;
    });
    if (!first)
        return;
    QPointer<QObject> alive(&m_taskContext);
    startDetached(&m_taskContext, [this, alive, album]() -> QCoro::Task<> {
        const std::optional<QString> reply =
            co_await runAppleScript(MusicAppScripts::albumTracks(album.title), false);
        if (!reply || !alive)
            co_return;
        storeTracks(album.id, readAlbumReply(*reply, album.artist));
    });
}

void AppleMusicService::storeTracks(const QString& albumID, QList<AlbumTrack> tracks) {
    m_cacheQueue.sync([this, &albumID, &tracks] {
        m_caches.tracksByAlbum.insert(albumID, std::move(tracks));
        queueTrackFileSave();
    });
}

// ---- Playback ----

QCoro::Task<> AppleMusicService::playAlbum(Album album) {
    const std::optional<ApplicationHandle> frontmost = m_workspace.frontmostApplication();
    if (album.trackID) {
        co_await playSingleTrack(*album.trackID, frontmost);
        co_return;
    }
    const PlaybackOrder order = m_playbackOrder();
    try {
        const QList<AlbumTrack> tracks = co_await forceLoadTracks(album, true);
        QList<MusicAppScripts::PlayListEntry> entries;
        for (const AlbumTrack& track : tracks)
            entries.append({track.id, track.databaseID});
        if (order == PlaybackOrder::shuffled)
            std::shuffle(entries.begin(), entries.end(), m_random);
        if (entries.isEmpty())
            throw MusicServiceError::albumUnavailable();
        co_await playTrackList(std::move(entries));
    } catch (const MusicServiceError&) {
        throw;
    } catch (...) {
        throw MusicServiceError::playbackFailed(albumWontStart);
    }
    reactivateApplication(frontmost);
}

QCoro::Task<> AppleMusicService::playTrack(Album album, AlbumTrack track) {
    const std::optional<ApplicationHandle> frontmost = m_workspace.frontmostApplication();
    if (album.trackID) {
        co_await playSingleTrack(*album.trackID, frontmost);
        co_return;
    }
    try {
        const QList<AlbumTrack> tracks = co_await forceLoadTracks(album, true);
        const auto chosen =
            std::find_if(tracks.cbegin(), tracks.cend(),
                         [&track](const AlbumTrack& t) { return t.id == track.id; });
        if (chosen == tracks.cend())
            throw MusicServiceError::albumUnavailable();
        // The rest of the album, in album order whatever the playback order.
        QList<MusicAppScripts::PlayListEntry> entries;
        for (auto it = chosen; it != tracks.cend(); ++it)
            entries.append({it->id, it->databaseID});
        co_await playTrackList(std::move(entries));
    } catch (const MusicServiceError&) {
        throw;
    } catch (...) {
        throw MusicServiceError::playbackFailed(trackWontStart);
    }
    reactivateApplication(frontmost);
}

QCoro::Task<> AppleMusicService::playSingleTrack(QString persistentID,
                                                 std::optional<ApplicationHandle> frontmost) {
    QList<MusicAppScripts::PlayListEntry> entries;
    entries.append({std::move(persistentID), std::nullopt});
    try {
        co_await playTrackList(std::move(entries));
    } catch (...) {
        throw MusicServiceError::playbackFailed(trackWontStart);
    }
    reactivateApplication(frontmost);
}

QCoro::Task<> AppleMusicService::playTrackList(QList<MusicAppScripts::PlayListEntry> entries) {
    // A track the scan has seen is copied by its database ID.
    m_cacheQueue.sync([this, &entries] {
        const QHash<QString, qint64>& known = m_caches.scan.databaseIDByPersistentID();
        for (MusicAppScripts::PlayListEntry& entry : entries) {
            if (entry.databaseID)
                continue;
            const auto id = known.constFind(entry.persistentID);
            if (id != known.cend())
                entry.databaseID = *id;
        }
    });
    // Playing always starts the Music app when needed.
    const ScriptOutcome<QString> outcome =
        co_await m_scripts.runText(MusicAppScripts::play(entries), AppLaunch::allowed);
    if (!outcome.ok())
        throw MusicServiceError::playbackFailed(albumWontStart);
}

void AppleMusicService::reactivateApplication(std::optional<ApplicationHandle> application) {
    if (!application)
        return;
    // Holds the workspace, not the service.
    Workspace* workspace = &m_workspace;
    m_scheduler.after(reactivationDelay,
                      [workspace, app = *application] { workspace->activate(app); });
}

// ---- Now playing ----

QStringList AppleMusicService::knownTrackIDs(const QString& albumID) {
    return m_cacheQueue.sync(
        [this, &albumID] { return m_caches.scan.trackIDsByAlbum().value(albumID); });
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchNowPlayingAlbumID() {
    if (!isMusicRunning())
        co_return std::nullopt;
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::nowPlaying(), false);
    if (!reply)
        co_return std::nullopt;
    const QList<Album> library = m_cacheQueue.sync(
        [this] { return m_caches.scan.hasLibrary() ? m_caches.scan.albums() : QList<Album>(); });
    co_return nowPlayingAlbumID(*reply, library);
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchCurrentTrackID() {
    if (!isMusicRunning())
        co_return std::nullopt;
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::currentTrack(), false);
    if (!reply || reply->isEmpty())
        co_return std::nullopt;
    co_return *reply;
}

QCoro::Task<bool> AppleMusicService::checkAlbumPlaying(Album album) {
    if (!isMusicRunning())
        co_return false;
    if (album.trackID) {
        const std::optional<QString> current = co_await fetchCurrentTrackID();
        co_return current == album.trackID;
    }
    const QStringList known = knownTrackIDs(album.id);
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::playingState(), false);
    co_return reply&& playingStateShowsAlbum(*reply, album, known);
}

// ---- Artwork ----

QCoro::Task<std::optional<QImage>> AppleMusicService::loadArtwork(Album album, int size) {
    const int maxPixelSize = artworkDecodeSize(size);
    if (album.trackID) {
        if (!isMusicRunning())
            co_return std::nullopt;
        co_return co_await decodeArtwork(
            MusicAppScripts::artworkByPersistentIDWithFallback(*album.trackID), maxPixelSize);
    }
    QStringList ids = knownTrackIDs(album.id);
    if (ids.isEmpty()) {
        // Not cached: the list serves this cover only.
        QList<AlbumTrack> tracks;
        try {
            tracks = co_await fetchAlbumTracks(album.title, album.artist, false);
        } catch (...) {
            co_return std::nullopt;
        }
        for (const AlbumTrack& track : tracks)
            ids.append(track.id);
    }
    co_return co_await artworkOfTracks(std::move(ids), maxPixelSize);
}

QCoro::Task<std::optional<QImage>> AppleMusicService::artworkOfTracks(QStringList persistentIDs,
                                                                      int maxPixelSize) {
    const QHash<QString, qint64> databaseIDs = m_cacheQueue.sync([this, &persistentIDs] {
        QHash<QString, qint64> found;
        const QHash<QString, qint64>& known = m_caches.scan.databaseIDByPersistentID();
        for (const QString& id : persistentIDs)
            if (const auto databaseID = known.constFind(id); databaseID != known.cend())
                found.insert(id, *databaseID);
        return found;
    });
    for (const QString& id : persistentIDs) {
        if (!isMusicRunning())
            continue;
        const auto databaseID = databaseIDs.constFind(id);
        const QString script = databaseID != databaseIDs.cend()
                                   ? MusicAppScripts::artworkByDatabaseID(*databaseID)
                                   : MusicAppScripts::artworkByPersistentID(id);
        std::optional<QImage> image = co_await decodeArtwork(script, maxPixelSize);
        if (image)
            co_return image;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QImage>> AppleMusicService::decodeArtwork(QString script,
                                                                    int maxPixelSize) {
    // Runs on the script host's threads like every script; a failure is no cover, not logged.
    const ScriptOutcome<QByteArray> data =
        co_await m_scripts.runData(std::move(script), AppLaunch::never);
    if (!data.ok() || data.value().isEmpty())
        co_return std::nullopt;
    QFuture<std::optional<QImage>> thumbnail =
        QtConcurrent::run(artworkThumbnail, data.value(), maxPixelSize);
    co_return co_await thumbnail;
}
