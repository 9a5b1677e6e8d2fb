#pragma once

#include "model/Album.h"
#include "services/applemusic/LibraryBatch.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What the library scan knows, for the whole run: the albums found so far, their played times
// and track IDs, and where the next batch starts. Not thread-safe: the service keeps it behind
// its cache queue.
class LibraryScanState {
public:
    static constexpr qint64 batchSize = 400;

    // The next batch's positions (1-based, inclusive), and the total it was planned against.
    struct BatchRange {
        qint64 first = 0;
        qint64 last = 0;
        qint64 total = 0;
        quint64 generation = 0;
    };

    // Begins a scan of a library of `total` tracks from its newest `batchSize` tracks.
    void begin(qint64 total);
    // The next batch, or none when no scan has begun. An empty range (last < first) means the
    // scan has nothing left to read.
    [[nodiscard]] std::optional<BatchRange> nextRange() const;
    // Merges a batch read over `range`; returns whether the scan is now complete. A range planned
    // before the last reset is dropped.
    bool merge(const LibraryBatch& batch, const BatchRange& range);
    void markComplete() { m_complete = true; }
    // Back to "not started", forgetting every album and ID.
    void reset();

    [[nodiscard]] bool complete() const { return m_complete; }
    [[nodiscard]] std::optional<qint64> totalTracks() const { return m_totalTracks; }
    [[nodiscard]] qint64 scannedCount() const { return m_scannedCount; }
    [[nodiscard]] qint64 nextTrack() const { return m_nextTrack; }
    // The library as of the last merged batch; absent before the first merge.
    [[nodiscard]] bool hasLibrary() const { return m_hasLibrary; }

    [[nodiscard]] const QList<Album>& albums() const { return m_albums; }
    [[nodiscard]] const QHash<QString, qint64>& playedSeconds() const { return m_played; }
    // Known track persistent IDs per album key; also filled by the playlist sources.
    QHash<QString, QStringList>& trackIDsByAlbum() { return m_trackIDsByAlbum; }
    [[nodiscard]] const QHash<QString, QStringList>& trackIDsByAlbum() const {
        return m_trackIDsByAlbum;
    }
    QHash<QString, qint64>& databaseIDByPersistentID() { return m_databaseIDByPersistentID; }
    [[nodiscard]] const QHash<QString, qint64>& databaseIDByPersistentID() const {
        return m_databaseIDByPersistentID;
    }

private:
    QList<Album> m_albums; // each key once, in discovery order
    QSet<QString> m_albumKeys;
    QHash<QString, qint64> m_played;
    QHash<QString, QStringList> m_firstPIDs;
    QHash<QString, QStringList> m_trackIDsByAlbum;
    QHash<QString, qint64> m_databaseIDByPersistentID;
    bool m_hasLibrary = false;
    qint64 m_nextTrack = 1;
    qint64 m_scannedCount = 0;
    std::optional<qint64> m_totalTracks;
    bool m_complete = false;
    quint64 m_generation = 0;
};
