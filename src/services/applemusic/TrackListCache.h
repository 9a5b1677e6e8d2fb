#pragma once

#include "base/SerialQueue.h"
#include "model/AlbumTrack.h"
#include "services/applemusic/TrackCacheFile.h"

#include <QFuture>
#include <QSet>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <qcoro/qcorotask.h>

// The album track lists of the Music app service: in memory behind the service's cache queue,
// mirrored in "tracks.json". The file is read and written on a queue of its own, in the order the
// cache queue asked, so no wait for a cache block is a wait for the disk.
class TrackListCache {
public:
    // `applicationFolder` holds the file; without one nothing is read or written.
    TrackListCache(SerialQueue& cacheQueue, const QString& applicationFolder);
    // Runs the blocks still queued for the lists before they go.
    ~TrackListCache();
    TrackListCache(const TrackListCache&) = delete;
    TrackListCache& operator=(const TrackListCache&) = delete;

    // The album's list, or none; the first look-up of a run, and the first after a clear, merges
    // the file in first, the lists in memory winning.
    QCoro::Task<std::optional<QList<AlbumTrack>>> find(QString albumID);
    // Queued: keeps the album's list and queues the file's write; later look-ups see it.
    void store(const QString& albumID, QList<AlbumTrack> tracks);
    // Queued; later blocks see the pruned lists all the same.
    void prune(QSet<QString> keeping);
    // Removes the file and forgets every list for the blocks queued after it; a write queued
    // before the clear is dropped.
    void clear();

    // The location of the file; empty without an application folder.
    [[nodiscard]] const QString& file() const { return m_file; }
    // Waits until the file holds every change queued so far (tests and benchmarks).
    void waitForFile();
    // Queues `block` with the file's reads and writes: one that waits holds back those queued
    // after it (tests).
    void queueFileWork(std::function<void()> block);

private:
    QCoro::Task<> mergeFile();
    // Runs inside a block on the cache queue: queues the write of the lists in memory. Before
    // the file is merged in, the file's own lists that `keeping` allows are written along.
    void queueSave(std::optional<QSet<QString>> keeping = std::nullopt);

    SerialQueue& m_cacheQueue;
    const QString m_file;

    // Reached only inside blocks on m_cacheQueue.
    struct Lists {
        TrackLists byAlbum;
        bool fileMerged = false;
        // The read that the next merge takes, while one is queued or running.
        std::optional<QFuture<TrackLists>> fileRead;
        // The generation of the last clear; a read or write of an older one is dropped.
        quint64 generation = 0;
    };
    Lists m_lists;
    // The generation that writes of the file must belong to. A write holds the mutex from its
    // check to its commit, and clear from its reset to the file's removal.
    std::mutex m_fileMutex;
    quint64 m_fileGeneration = 0;
    // Declared last, so that it runs what is queued (the cache blocks queue file work) before
    // what that work uses goes.
    SerialQueue m_fileQueue{QStringLiteral("Pendrel.AppleMusicService.file")};
};
