/*
 * Serves the library as album pages, latest played first, scanning the Music app in batches only
 * as far as the requested page needs. The scan state lives in MusicAppContext: it is read through
 * withScan and changed through changeScan. loadPage decides whether scripts may start the app and
 * rechecks a completed scan against the current track count. It then loops over scanNextBatch
 * until enough albums exist or the scan is complete. scanNextBatch runs one batch at a time under
 * m_batchMutex, and scanRange halves a failing range down to single tracks.
 */
#include "services/applemusic/LibraryScanner.h"

#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumPaging.h"
#include "services/applemusic/MusicAppScripts.h"

#include <qcoro/qcorofuture.h>

namespace {
// Thrown when the library's track count cannot be read or is not positive.
const QString libraryUnreadable = QStringLiteral("Couldn't read your Apple Music library.");
} // namespace

LibraryScanner::LibraryScanner(MusicAppContext& context) : m_context(context) {}

QCoro::Task<AlbumPage> LibraryScanner::loadPage(qint64 offset, qint64 limit) {
    MusicAppBridge& bridge = m_context.bridge();
    // The Music app may be started only while nothing has been scanned in this run.
    bool force = false;
    // force is true only when the app is not running and no album has been scanned yet. When the
    // app is running it stays false.
    if (!bridge.isMusicRunning()) {
        QFuture<bool> nothingScanned = m_context.withScan(
            [](const LibraryScanState& scan) { return scan.albums().isEmpty(); });
        force = co_await nothingScanned;
    }

    // Only the first page rechecks a completed scan. When the count differs the scan is reset, and
    // the snapshot below already sees the empty state. A count that cannot be read keeps the scan.
    if (offset == 0) {
        QCoro::Task<std::optional<qint64>> completed = completedScanTotal();
        if (const std::optional<qint64> total = co_await std::move(completed)) {
            const std::optional<qint64> count = co_await bridge.countLibraryTracks(false);
            if (count && *count != *total)
                resetLibraryScan();
        }
    }

    struct Snapshot {
        bool complete;
        bool hasLibrary;
        QList<Album> albums;
        QHash<QString, qint64> played;
    };
    const auto snapshot = [this] {
        return m_context.withScan([](const LibraryScanState& scan) {
            return Snapshot{scan.complete(), scan.hasLibrary(), scan.albums(),
                            scan.playedSeconds()};
        });
    };

    QFuture<Snapshot> reading = snapshot();
    Snapshot state = co_await reading;
    // hasLibrary keeps a scan marked complete without any merged batch from being served from
    // memory.
    if (state.complete && state.hasLibrary)
        co_return pageWithMoreFlag(lastPlayedPage(state.albums, state.played, offset, limit),
                                   offset, state.albums.size());

    if (bridge.isMusicRunning() || force) {
        // Example: offset 40 with limit 20 scans until 60 albums exist or the scan completes.
        const qint64 wanted = offset + limit;
        for (;;) {
            QFuture<bool> needMore = m_context.withScan([wanted](const LibraryScanState& scan) {
                return !scan.complete() && scan.albums().size() < wanted;
            });
            if (!co_await needMore)
                break;
            // When the app cannot answer, the loop stops and the page is built from whatever
            // albums are already known.
            if (co_await scanNextBatch(force, wanted) == ScanStep::appUnavailable)
                break;
        }
        reading = snapshot();
        state = co_await reading;
        AlbumPage page = pageWithMoreFlag(lastPlayedPage(state.albums, state.played, offset, limit),
                                          offset, state.albums.size());
        // An unfinished scan always reports more, even past the known albums, so the caller asks
        // again.
        if (!state.complete)
            page.hasMore = true;
        co_return page;
    }

    // The Music app is closed and albums were scanned earlier: serve those without a script.
    co_return AlbumPage{lastPlayedPage(state.albums, state.played, offset, limit), false};
}

QCoro::Task<LibraryScanner::ScanStep> LibraryScanner::scanNextBatch(bool force, qint64 wanted) {
    // A second request waits for the batch in progress, then reads the state it left.
    const AsyncMutex::Lock lock = co_await m_batchMutex.lock();

    QFuture<std::pair<bool, std::optional<qint64>>> progress =
        m_context.withScan([wanted](const LibraryScanState& scan) {
            return std::pair{scan.complete() || scan.albums().size() >= wanted, scan.totalTracks()};
        });
    const auto [done, total] = co_await progress;
    if (done)
        co_return ScanStep::advanced;
    // The first step of a scan counts the tracks. No count, or a count of zero or less, throws.
    if (!total) {
        const std::optional<qint64> count = co_await m_context.bridge().countLibraryTracks(force);
        if (!count || *count <= 0)
            throw MusicServiceError::sourceUnavailable(libraryUnreadable);
        // changeScan is queued ahead of the withScan below, so the planned range already sees
        // begin.
        m_context.changeScan([count](LibraryScanState& scan) { scan.begin(*count); });
    }

    QFuture<std::optional<LibraryScanState::BatchRange>> nextRange =
        m_context.withScan([](const LibraryScanState& scan) { return scan.nextRange(); });
    const std::optional<LibraryScanState::BatchRange> range = co_await nextRange;
    // A reset cleared the count while it was read; the next step begins anew.
    if (!range)
        co_return ScanStep::advanced;
    // An empty range means every position was read, so the scan is marked complete without a
    // script.
    if (range->last < range->first) {
        m_context.changeScan([](LibraryScanState& scan) { scan.markComplete(); });
        co_return ScanStep::advanced;
    }

    const std::optional<QList<TrackRow>> rows =
        co_await scanRange(range->first, range->last, force);
    // Nothing is merged, so the position stays where it was.
    if (!rows)
        co_return ScanStep::appUnavailable;
    const LibraryBatch batch = buildLibraryBatch(*rows);
    m_context.changeScan(
        [batch, merged = *range](LibraryScanState& scan) { scan.merge(batch, merged); });
    co_return ScanStep::advanced;
}

QCoro::Task<std::optional<QList<TrackRow>>> LibraryScanner::scanRange(qint64 first, qint64 last,
                                                                      bool force) {
    MusicAppBridge& bridge = m_context.bridge();
    const ScriptOutcome<QString> batch =
        co_await bridge.runGatedScript(MusicAppScripts::libraryBatch(first, last), force);
    if (batch.ok())
        co_return parseTrackRows(batch.value());
    // The Music app quit or stopped answering: smaller scripts would fail the same way, and the
    // positions must stay unread so that a later page reads them.
    if (batch.error().isApplicationUnavailable())
        co_return std::nullopt;

    // A failing range is split in halves. Example: 1..400 becomes 1..200 and 201..400, and so on
    // down to single positions after about nine levels.
    if (first < last) {
        const qint64 middle = (first + last) / 2;
        std::optional<QList<TrackRow>> rows = co_await scanRange(first, middle, force);
        // If either half finds the app unavailable, the whole range gives none, so a partial batch
        // is never merged.
        if (!rows)
            co_return std::nullopt;
        const std::optional<QList<TrackRow>> rest = co_await scanRange(middle + 1, last, force);
        if (!rest)
            co_return std::nullopt;
        rows->append(*rest);
        co_return rows;
    }

    const ScriptOutcome<QString> single =
        co_await bridge.runGatedScript(MusicAppScripts::libraryTrack(first), force);
    if (single.ok())
        co_return parseTrackRows(single.value());
    if (single.error().isApplicationUnavailable())
        co_return std::nullopt;
    // The position is still counted as scanned when the batch is merged.
    co_return QList<TrackRow>{}; // this one track cannot be read: it is left out
}

QCoro::Task<bool> LibraryScanner::checkLibraryUnchanged() {
    QCoro::Task<std::optional<qint64>> completed = completedScanTotal();
    const std::optional<qint64> total = co_await std::move(completed);
    if (!total)
        co_return false;
    const std::optional<qint64> count = co_await m_context.bridge().countLibraryTracks(false);
    // A count of none compares unequal to the total, so an unreadable count gives false.
    co_return count == total;
}

void LibraryScanner::resetLibraryScan() {
    // The reset is queued, so a batch planned before it carries an old generation and is dropped
    // by merge.
    m_context.changeScan([](LibraryScanState& scan) { scan.reset(); });
}

QCoro::Task<std::optional<qint64>> LibraryScanner::completedScanTotal() {
    QFuture<std::optional<qint64>> total = m_context.withScan([](const LibraryScanState& scan) {
        return scan.complete() ? scan.totalTracks() : std::nullopt;
    });
    co_return co_await total;
}
