#include "services/applemusic/TrackListCache.h"

#include <QDir>
#include <QFile>
#include <qcoro/qcorofuture.h>

namespace {
QString trackCacheFileIn(const QString& applicationFolder) {
    if (applicationFolder.isEmpty())
        return {};
    return QDir(applicationFolder).filePath(QStringLiteral("tracks.json"));
}
} // namespace

TrackListCache::TrackListCache(SerialQueue& cacheQueue, const QString& applicationFolder)
    : m_cacheQueue(cacheQueue), m_file(trackCacheFileIn(applicationFolder)) {}

TrackListCache::~TrackListCache() {
    m_cacheQueue.sync([] {});
}

void TrackListCache::waitForFile() {
    m_cacheQueue.sync([] {});
    m_fileQueue.sync([] {});
}

void TrackListCache::queueFileWork(std::function<void()> block) {
    m_fileQueue.async(std::move(block));
}

QCoro::Task<std::optional<QList<AlbumTrack>>> TrackListCache::find(QString albumID) {
    // Awaited, not waited for: the first call of a run reads the file. The operands are named
    // because g++ 12 destroys a temporary of a co_await expression twice.
    QCoro::Task<> merged = mergeFile();
    co_await std::move(merged);
    QFuture<std::optional<QList<AlbumTrack>>> entry = m_cacheQueue.run([this, albumID] {
        const auto found = m_lists.byAlbum.constFind(albumID);
        return found == m_lists.byAlbum.cend() ? std::optional<QList<AlbumTrack>>()
                                               : std::optional(*found);
    });
    co_return co_await entry;
}

void TrackListCache::store(const QString& albumID, QList<AlbumTrack> tracks) {
    m_cacheQueue.async([this, albumID, tracks = std::move(tracks)] {
        m_lists.byAlbum.insert(albumID, tracks);
        queueSave();
    });
}

void TrackListCache::clear() {
    // Held from the new generation to the removal, so a write queued before the clear never
    // lands after it. The lists take the generation in a block queued now: the writes that
    // blocks queued before it ask for are dropped, those of blocks queued after it land after
    // the removal.
    std::lock_guard lock(m_fileMutex);
    const quint64 generation = ++m_fileGeneration;
    m_cacheQueue.async([this, generation] {
        m_lists.byAlbum.clear();
        m_lists.fileMerged = false;
        m_lists.fileRead.reset();
        m_lists.generation = generation;
    });
    if (!m_file.isEmpty())
        QFile::remove(m_file);
}

void TrackListCache::prune(QSet<QString> keeping) {
    // A prune early in the run keeps the file's lists that it names: its save merges them in.
    m_cacheQueue.async([this, keeping = std::move(keeping)] {
        m_lists.byAlbum.removeIf(
            [&keeping](const auto& entry) { return !keeping.contains(entry.key()); });
        queueSave(keeping);
    });
}

void TrackListCache::queueSave(std::optional<QSet<QString>> keeping) {
    // The lists are shared, not copied, until memory changes again.
    m_fileQueue.async([this, memory = m_lists.byAlbum, merged = m_lists.fileMerged,
                       generation = m_lists.generation, keeping = std::move(keeping)] {
        const QByteArray json = encodeTrackLists(listsToSave(memory, merged, m_file, keeping));
        std::lock_guard lock(m_fileMutex);
        if (generation == m_fileGeneration)
            writeTrackCacheFile(m_file, json);
    });
}

QCoro::Task<> TrackListCache::mergeFile() {
    using PendingRead = std::pair<QFuture<TrackLists>, quint64>;
    QFuture<std::optional<PendingRead>> asking =
        m_cacheQueue.run([this]() -> std::optional<PendingRead> {
            if (m_lists.fileMerged)
                return std::nullopt;
            if (!m_lists.fileRead)
                m_lists.fileRead =
                    m_fileQueue.run([file = m_file] { return readTrackCacheFile(file); });
            return PendingRead{*m_lists.fileRead, m_lists.generation};
        });
    const std::optional<PendingRead> pending = co_await asking;
    if (!pending)
        co_return;
    QFuture<TrackLists> read = pending->first;
    const TrackLists stored = co_await read;
    QFuture<void> merge = m_cacheQueue.run([this, stored, generation = pending->second] {
        if (m_lists.fileMerged || generation != m_lists.generation)
            return; // merged by another request, or read before a clear
        m_lists.fileMerged = true;
        m_lists.fileRead.reset();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (!m_lists.byAlbum.contains(it.key()))
                m_lists.byAlbum.insert(it.key(), it.value());
    });
    co_await merge;
}
