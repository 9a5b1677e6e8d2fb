/*
 * Binds the cache-files interface to the application's snapshot cache, artwork cache and folder.
 * Clearing goes straight to the caches, while measuring runs after the snapshot cache's queued
 * work.
 */
#include "preferences/CacheFiles.h"

#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "preferences/CacheSize.h"

ApplicationCacheFiles::ApplicationCacheFiles(AlbumMetadataCache& snapshots, ArtworkCache& artwork,
                                             QString applicationFolder)
    : m_snapshots(snapshots), m_artwork(artwork), m_folder(std::move(applicationFolder)) {}

QFuture<qint64> ApplicationCacheFiles::measure() {
    // The folder is captured by value, so the measuring work never reads this object's members.
    return m_snapshots.afterQueuedWork([folder = m_folder] { return cacheSize(folder); });
}

void ApplicationCacheFiles::clearSnapshots() {
    m_snapshots.clear();
}

void ApplicationCacheFiles::clearArtwork() {
    m_artwork.clearAll();
}
