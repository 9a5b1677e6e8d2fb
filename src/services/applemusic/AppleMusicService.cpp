#include "services/applemusic/AppleMusicService.h"

#include "base/Log.h"
#include "model/MusicServiceError.h"
#include "model/RecordJson.h"
#include "services/applemusic/AlbumPaging.h"
#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QString libraryUnreadable = QStringLiteral("Couldn't read your Apple Music library.");

AppLaunch launchFor(bool force) {
    return force ? AppLaunch::allowed : AppLaunch::never;
}

AlbumPage pageWithMoreFlag(QList<Album> page, qint64 offset, qint64 available) {
    const bool hasMore = offset + page.size() < available;
    return AlbumPage{std::move(page), hasMore};
}
} // namespace

AppleMusicService::AppleMusicService(ScriptHost& scripts, RunningApps& runningApps,
                                     Scheduler& scheduler, AppPaths paths)
    : m_scripts(scripts), m_runningApps(runningApps), m_scheduler(scheduler),
      m_paths(std::move(paths)) {}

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

// ---- Album tracks, playback, now playing and artwork: not served by this service yet ----

QCoro::Task<std::optional<QString>> AppleMusicService::fetchNowPlayingAlbumID() {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchCurrentTrackID() {
    co_return std::nullopt;
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::loadTracks(Album album) {
    co_return co_await forceLoadTracks(std::move(album), false);
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::forceLoadTracks(Album, bool) {
    throw MusicServiceError::playbackFailed(
        QStringLiteral("Reading album tracks from the Music app is not supported yet."));
    co_return {};
}

QCoro::Task<> AppleMusicService::playAlbum(Album) {
    throw MusicServiceError::playbackFailed(
        QStringLiteral("Playing from the Music app is not supported yet."));
    co_return;
}

QCoro::Task<> AppleMusicService::playTrack(Album, AlbumTrack) {
    throw MusicServiceError::playbackFailed(
        QStringLiteral("Playing from the Music app is not supported yet."));
    co_return;
}

QCoro::Task<bool> AppleMusicService::checkAlbumPlaying(Album) {
    co_return false;
}

QCoro::Task<std::optional<QImage>> AppleMusicService::loadArtwork(Album, int) {
    co_return std::nullopt;
}

// ---- Caches ----

QString AppleMusicService::trackCacheFile() const {
    if (m_paths.applicationFolder.isEmpty())
        return {};
    return QDir(m_paths.applicationFolder).filePath(QStringLiteral("tracks.json"));
}

void AppleMusicService::clearCaches() {
    m_cacheQueue.sync([this] { m_caches.scan.reset(); });
    m_cacheQueue.sync([this] {
        m_caches.tracksByAlbum.clear();
        m_caches.tracksDiskCacheLoaded = false;
    });
    const QString file = trackCacheFile();
    if (!file.isEmpty())
        QFile::remove(file);
}

QCoro::Task<bool> AppleMusicService::checkLibraryUnchanged() {
    const auto [complete, total] = m_cacheQueue.sync([this] {
        return std::pair{m_caches.scan.complete(), m_caches.scan.totalTracks()};
    });
    if (!complete || !total)
        co_return false;
    const std::optional<qint64> count = co_await countLibraryTracks(false);
    co_return count&&* count == *total;
}

void AppleMusicService::pruneTrackCache(QSet<QString> keeping) {
    m_cacheQueue.sync([this, &keeping] {
        m_caches.tracksByAlbum.removeIf(
            [&keeping](const auto& entry) { return !keeping.contains(entry.key()); });
    });
    saveTrackDiskCache();
}

void AppleMusicService::saveTrackDiskCache() {
    // Queued, so the file holds every change made by the blocks queued before it.
    m_cacheQueue.async([this] {
        const QString file = trackCacheFile();
        if (file.isEmpty())
            return;
        QDir().mkpath(m_paths.applicationFolder);
        QJsonObject json;
        for (auto it = m_caches.tracksByAlbum.cbegin(); it != m_caches.tracksByAlbum.cend(); ++it)
            json.insert(it.key(), toJsonArray(it.value()));
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
        out.commit();
    });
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
        const auto [complete, total] = m_cacheQueue.sync([this] {
            return std::pair{m_caches.scan.complete(), m_caches.scan.totalTracks()};
        });
        if (complete && total) {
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
