// The track-list cache: memory behind the cache queue, the "tracks.json" file behind the file
// queue.
#include "services/applemusic/AppleMusicService.h"

#include <QDir>
#include <QFile>
#include <qcoro/qcorofuture.h>

QString AppleMusicService::trackCacheFile() const {
    if (m_paths.applicationFolder.isEmpty())
        return {};
    return QDir(m_paths.applicationFolder).filePath(QStringLiteral("tracks.json"));
}

void AppleMusicService::waitForTrackFile() {
    m_cacheQueue.sync([] {});
    m_fileQueue.sync([] {});
}

void AppleMusicService::queueTrackFileWork(std::function<void()> block) {
    m_fileQueue.async(std::move(block));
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
