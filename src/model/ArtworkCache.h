#pragma once

#include "model/ArtworkFetch.h"
#include "model/ArtworkMemoryCache.h"
#include "platform/AppPaths.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// The process-wide store of album covers by artwork key: covers in memory, JPEG files in the
// folder "artwork" of the application folder, and the fetches in flight so that no cover is
// fetched twice at once.
class ArtworkCache {
public:
    static constexpr qsizetype memoryCountLimit = 80;
    static constexpr qint64 memoryCostLimit = 48 * 1024 * 1024;
    static constexpr int jpegQuality = 85;
    static constexpr double diskThumbnailSize = 600;
    // A 600-pixel JPEG of pure noise at the folder's quality takes under 300 KB; a larger file
    // is no cover of ours and is not read.
    static constexpr qint64 diskFileSizeLimit = 4 * 1024 * 1024;
    // A cover's temporary file older than this was left by a killed write, not one in progress
    // (a write takes well under a second); the first use of the folder removes it.
    static constexpr std::chrono::seconds staleTemporaryFileAge = std::chrono::minutes(10);

    // Creates the artwork folder and sweeps stale temporary files from it on the worker thread.
    explicit ArtworkCache(const AppPaths& paths);
    ~ArtworkCache(); // waits for the background stores
    ArtworkCache(const ArtworkCache&) = delete;
    ArtworkCache& operator=(const ArtworkCache&) = delete;

    // The file name of a key: its 64-bit FNV-1a hash (non-standard start value) in hex + ".jpg".
    static quint64 keyHash(const QString& key);
    static QString fileName(const QString& key);
    // Absent when there is no artwork folder.
    std::optional<QString> filePath(const QString& key) const;

    std::optional<Cover> memoryCover(const QString& key);
    // Reads the key's file (on the calling thread) when it is a regular file within the size
    // limit, decoding it once to check it, and keeps a hit in memory, costed by file size.
    std::optional<Cover> diskCover(const QString& key);
    // diskCover() on the cache's worker thread, after the stores queued before it.
    QFuture<std::optional<Cover>> diskCoverInBackground(QString key);

    // Counts the calls of clearAll(); a store begun under an older generation writes nothing.
    quint64 generation() const;
    // Keeps the cover in memory and writes its bytes, atomically, on the calling thread.
    void store(const Cover& cover, const QString& key, qint64 cost, quint64 generation);
    // Keeps the cover in memory at once and writes its file on a worker thread of the cache.
    void storeInBackground(Cover cover, QString key, qint64 cost, quint64 generation);
    void waitForBackgroundStores();

    // Registers a fetch of the key; nothing when one is in flight already.
    std::shared_ptr<ArtworkFetch> beginFetch(const QString& key);
    // Removes the key's entry if it is still this fetch's own.
    void endFetch(const QString& key, const std::shared_ptr<ArtworkFetch>& fetch);

    // Empties memory, cancels the fetches in flight and deletes every file of the folder.
    void clearAll();

    // Decodes image data, orientation applied, its longer side at most maxPixelSize (never
    // enlarged).
    static std::optional<QImage> thumbnail(const QByteArray& data, double maxPixelSize);
    // The size an image is scaled down to: the longer side at most maxDimension, truncated.
    static std::optional<QSize> downscaledSize(QSize size, double maxDimension);
    static std::optional<QImage> downscale(const QImage& image, double maxDimension);

private:
    bool keepInMemory(const Cover& cover, const QString& key, qint64 cost, quint64 generation);
    void writeFile(const Cover& cover, const QString& key, quint64 generation);

    QString m_folder; // empty: no folder
    ArtworkMemoryCache m_memory;

    mutable std::mutex m_inflightMutex;
    QHash<QString, std::shared_ptr<ArtworkFetch>> m_inflight;

    // Orders stores against clearAll(): a write commits only under the generation it began in.
    mutable std::mutex m_clearMutex;
    quint64 m_generation = 0;

    QThreadPool m_storePool;
};

// A cover as the services and the artwork folder give it: ArtworkCache::thumbnail(), else the
// bytes decoded as they are; none when nothing can read them. Blocking: call it off the main
// thread where the bytes come from a service.
std::optional<QImage> artworkThumbnail(const QByteArray& bytes, double maxPixelSize);
