// The albums: the library scan, read in batches as pages ask for them.
#include "services/applemusic/AppleMusicService.h"

#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumPaging.h"
#include "services/applemusic/MusicAppScripts.h"

namespace {
// Thrown when the library's track count can't be read or is not positive.
const QString libraryUnreadable = QStringLiteral("Couldn't read your Apple Music library.");
} // namespace

QCoro::Task<AlbumPage> AppleMusicService::loadAlbums(ShowOnOpenSource source,
                                                     std::optional<QString> playlistID,
                                                     qint64 offset, qint64 limit) {
    switch (source) {
    case ShowOnOpenSource::recentlyPlayed:
        co_return co_await loadLibraryPage(offset, limit);
    case ShowOnOpenSource::dedicatedPlaylist:
        // Without a chosen playlist the load fails before any script runs, pointing the user to
        // Preferences.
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

    // On the first page, a complete scan is checked against the current track count, and a
    // mismatch resets it so that it is read again. Example: scan total 1200 and count 1205 trigger
    // a reset.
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
    // Copies the scan state in one block on the cache queue, so the four values agree with each
    // other.
    const auto snapshot = [this] {
        return m_cacheQueue.sync([this] {
            const LibraryScanState& scan = m_caches.scan;
            return Snapshot{scan.complete(), scan.hasLibrary(), scan.albums(),
                            scan.playedSeconds()};
        });
    };

    Snapshot state = snapshot();
    // A complete scan that has a library answers from memory, without any script.
    if (state.complete && state.hasLibrary)
        co_return pageWithMoreFlag(lastPlayedPage(state.albums, state.played, offset, limit),
                                   offset, state.albums.size());

    if (isMusicRunning() || force) {
        // Enough albums to fill this page: offset 40 and limit 20 need 60.
        const qint64 wanted = offset + limit;
        for (;;) {
            const bool needMore = m_cacheQueue.sync([this, wanted] {
                return !m_caches.scan.complete() && m_caches.scan.albums().size() < wanted;
            });
            if (!needMore)
                break;
            // Batches run until the scan is complete or holds enough albums; an unavailable app
            // ends the loop with what has been read so far.
            if (co_await scanNextBatch(force, wanted) == ScanStep::appUnavailable)
                break;
        }
        state = snapshot();
        AlbumPage page = pageWithMoreFlag(lastPlayedPage(state.albums, state.played, offset, limit),
                                          offset, state.albums.size());
        // An incomplete scan always reports more, even when the albums read so far end inside this
        // page.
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

    // Checked again under the lock: the batch another request just finished may already cover the
    // wanted count.
    const auto [done, total] = m_cacheQueue.sync([this, wanted] {
        const LibraryScanState& scan = m_caches.scan;
        return std::pair{scan.complete() || scan.albums().size() >= wanted, scan.totalTracks()};
    });
    if (done)
        co_return ScanStep::advanced;
    // The first batch of a scan reads the track count and starts the scan with it; a missing or
    // zero count throws.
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
    // A range whose last position comes before its first means nothing is left to read, so the
    // scan is marked complete.
    if (range->last < range->first) {
        m_cacheQueue.sync([this] { m_caches.scan.markComplete(); });
        co_return ScanStep::advanced;
    }

    const std::optional<QList<TrackRow>> rows =
        co_await scanRange(range->first, range->last, force);
    if (!rows)
        co_return ScanStep::appUnavailable;
    const LibraryBatch batch = buildLibraryBatch(*rows);
    // The batch is built off the queue, then merged together with its range in one block.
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

    // On a failure other than the app being unavailable, the range is halved and each half is read
    // in turn, so an unreadable track costs only itself. Example: if 1..8 fails, 1..4 and 5..8 are
    // tried, down to single tracks.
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

QCoro::Task<bool> AppleMusicService::checkLibraryUnchanged() {
    const std::optional<qint64> total = completedScanTotal();
    if (!total)
        co_return false;
    const std::optional<qint64> count = co_await countLibraryTracks(false);
    // False when no scan has completed or the count can't be read; true only when the count equals
    // the scan's total.
    co_return count == total;
}

std::optional<qint64> AppleMusicService::completedScanTotal() {
    // Gives a total only for a completed scan; an incomplete scan gives none.
    return m_cacheQueue.sync(
        [this] { return m_caches.scan.complete() ? m_caches.scan.totalTracks() : std::nullopt; });
}
