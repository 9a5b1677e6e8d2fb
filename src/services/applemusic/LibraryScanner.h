#pragma once

#include "model/MusicService.h"
#include "services/applemusic/AsyncMutex.h"
#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/MusicAppContext.h"

#include <optional>

// The library as albums, latest played first, one page at a time: scanned from the Music app in
// batches as pages ask for them, the scan lasting for the whole run.
class LibraryScanner {
public:
    explicit LibraryScanner(MusicAppContext& context);

    QCoro::Task<AlbumPage> loadPage(qint64 offset, qint64 limit);
    // Whether the library still holds as many tracks as the completed scan read; false before one.
    QCoro::Task<bool> checkLibraryUnchanged();
    // Back to "not started", forgetting every album and ID; queued, and seen by every later step.
    void resetLibraryScan();

private:
    // What a scan step achieved: a batch was merged (or there was nothing left to read), or the
    // Music app could not answer and nothing changed.
    enum class ScanStep { advanced, appUnavailable };

    // Reads the next batch unless the scan is complete or holds `wanted` albums by then.
    QCoro::Task<ScanStep> scanNextBatch(bool force, qint64 wanted);
    QCoro::Task<std::optional<QList<TrackRow>>> scanRange(qint64 first, qint64 last, bool force);
    // The library's track count when the scan read it all, else none.
    QCoro::Task<std::optional<qint64>> completedScanTotal();

    MusicAppContext& m_context;
    // One library batch at a time, so that overlapping page requests never read a range twice.
    AsyncMutex m_batchMutex;
};
