/*
 * Holds the library scan's progress. begin picks the starting position, nextRange plans each batch
 * from it, and merge folds a read batch into the accumulated albums and IDs and moves the position
 * on. reset discards everything and bumps the generation, so a batch planned before it is ignored
 * when it arrives. Reading starts with the newest batchSize tracks and wraps to position 1 after
 * the end.
 */
#include "services/applemusic/LibraryScanState.h"

#include <algorithm>

namespace {
constexpr qsizetype trackIDsPerAlbum = 3;
}

void LibraryScanState::begin(qint64 total) {
    m_totalTracks = total;
    // Example: total 1000 starts at 601, so the first range is 601..1000. Total 250 starts at 1.
    m_nextTrack = std::max<qint64>(1, total - batchSize + 1);
    m_scannedCount = 0;
}

std::optional<LibraryScanState::BatchRange> LibraryScanState::nextRange() const {
    if (!m_totalTracks)
        return std::nullopt;
    const qint64 first = m_nextTrack;
    // The range is clamped to the total. With total 0 it is 1..0, the empty range.
    const qint64 last = std::min(*m_totalTracks, first + batchSize - 1);
    return BatchRange{first, last, *m_totalTracks, m_generation};
}

bool LibraryScanState::merge(const LibraryBatch& batch, const BatchRange& range) {
    // A reset while the batch was read: its positions belong to a scan that no longer exists.
    if (range.generation != m_generation)
        return m_complete;
    for (const Album& album : batch.albums) {
        // Albums are deduplicated by id, which holds the library key.
        if (!m_albumKeys.contains(album.id)) {
            m_albumKeys.insert(album.id);
            m_albums.append(album);
        }
    }
    for (auto it = batch.playedByKey.cbegin(); it != batch.playedByKey.cend(); ++it) {
        auto stored = m_played.find(it.key());
        if (stored == m_played.end())
            m_played.insert(it.key(), it.value());
        else if (*stored < it.value())
            *stored = it.value();
    }
    for (auto it = batch.trackIDsByKey.cbegin(); it != batch.trackIDsByKey.cend(); ++it) {
        // m_firstPIDs collects up to three distinct IDs per key across batches. The result then
        // replaces trackIDsByAlbum's entry for that key, including IDs other sources put there.
        QStringList& ids = m_firstPIDs[it.key()];
        for (const QString& id : it.value()) {
            if (ids.size() >= trackIDsPerAlbum)
                break;
            if (!ids.contains(id))
                ids.append(id);
        }
        m_trackIDsByAlbum.insert(it.key(), ids);
    }
    for (auto it = batch.databaseIDByPersistentID.cbegin();
         it != batch.databaseIDByPersistentID.cend(); ++it)
        m_databaseIDByPersistentID.insert(it.key(), it.value());
    m_hasLibrary = true;

    // The range's size is counted whether or not every position yielded a row.
    m_scannedCount += range.last - range.first + 1;
    // Example: total 1000, range 601..1000 moves the position to 1. Range 1..400 moves it to 401.
    m_nextTrack = range.last < range.total ? range.last + 1 : 1;
    if (m_scannedCount >= range.total)
        m_complete = true;
    return m_complete;
}

void LibraryScanState::reset() {
    m_albums.clear();
    m_albumKeys.clear();
    m_played.clear();
    m_firstPIDs.clear();
    m_trackIDsByAlbum.clear();
    m_databaseIDByPersistentID.clear();
    m_hasLibrary = false;
    m_nextTrack = 1;
    m_scannedCount = 0;
    m_totalTracks.reset();
    m_complete = false;
    // The bump makes merge drop every range planned before this reset.
    ++m_generation;
}
