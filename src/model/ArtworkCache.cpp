/*
 * Keeps album covers in a bounded memory cache and as JPEG files, named by the key's hash, in an
 * artwork folder. It also tracks the fetches in flight for each key. A generation counter guarded
 * by m_clearMutex ties stores to clearAll(): keepInMemory() and the commit in writeFile() both
 * check it under that lock, so a store begun before a clear neither refills memory nor leaves a
 * file. Disk writes and background disk reads share a one-thread pool, so they run in the order
 * submitted. The static helpers decode image bytes and scale them down to a pixel limit.
 */
#include "model/ArtworkCache.h"

#include "base/AtomicFileWrite.h"
#include "base/BoundedFileRead.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>

ArtworkCache::ArtworkCache(const AppPaths& paths) : m_memory(memoryCountLimit, memoryCostLimit) {
    // With one thread the pool acts as a serial queue: the stale-file sweep runs first, and a
    // background read queued after a store sees that store's file.
    m_storePool.setMaxThreadCount(1);
    if (paths.applicationFolder.isEmpty())
        return;
    m_folder = QDir(paths.applicationFolder).filePath(QStringLiteral("artwork"));
    QDir().mkpath(m_folder); // a failure shows later as failed reads and writes
    // Ahead of every store on the worker thread, so the caller does not wait for the listing.
    const QDateTime changedBefore =
        QDateTime::currentDateTime().addSecs(-staleTemporaryFileAge.count());
    m_storePool.start([folder = m_folder, changedBefore] {
        removeStaleTemporaryFiles(folder, QStringLiteral("[0-9a-f]{16}\\.jpg"), changedBefore);
    });
}

ArtworkCache::~ArtworkCache() {
    waitForBackgroundStores();
}

quint64 ArtworkCache::keyHash(const QString& key) {
    // Each UTF-8 byte is XORed in before the multiply, so the hash depends only on the key's UTF-8
    // bytes.
    quint64 hash = 0x14650fb0739d0383ULL;
    for (const char byte : key.toUtf8()) {
        hash ^= quint64(quint8(byte));
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QString ArtworkCache::fileName(const QString& key) {
    // Zero-padded to 16 hex digits so every name has the same length; for example, a hash of 0xabc
    // gives 0000000000000abc.jpg.
    return QStringLiteral("%1.jpg").arg(keyHash(key), 16, 16, QLatin1Char('0'));
}

std::optional<QString> ArtworkCache::filePath(const QString& key) const {
    if (m_folder.isEmpty())
        return std::nullopt;
    return QDir(m_folder).filePath(fileName(key));
}

std::optional<Cover> ArtworkCache::memoryCover(const QString& key) {
    return m_memory.cover(key);
}

std::optional<Cover> ArtworkCache::diskCover(const QString& key) {
    const auto path = filePath(key);
    if (!path)
        return std::nullopt;
    BoundedFileRead file = readRegularFile(*path, diskFileSizeLimit);
    if (!file.ok())
        return std::nullopt;
    std::optional<Cover> cover = Cover::fromEncoded(std::move(file.contents));
    if (!cover)
        return std::nullopt;
    // The cost is the encoded byte count, the same measure ArtworkStore passes to
    // storeInBackground().
    m_memory.insert(key, *cover, cover->bytes().size());
    return cover;
}

QFuture<std::optional<Cover>> ArtworkCache::diskCoverInBackground(QString key) {
    // this is captured directly; the destructor waits for the pool, so no task outlives the cache.
    return QtConcurrent::run(&m_storePool, [this, key = std::move(key)] { return diskCover(key); });
}

quint64 ArtworkCache::generation() const {
    std::lock_guard lock(m_clearMutex);
    return m_generation;
}

void ArtworkCache::store(const Cover& cover, const QString& key, qint64 cost, quint64 generation) {
    // The file is written only when the memory insert passed the generation check, so a store from
    // before a clearAll() leaves no trace.
    if (keepInMemory(cover, key, cost, generation))
        writeFile(cover, key, generation);
}

void ArtworkCache::storeInBackground(Cover cover, QString key, qint64 cost, quint64 generation) {
    if (!keepInMemory(cover, key, cost, generation))
        return;
    // The memory insert happens now, on the caller's thread, and only the file write is deferred.
    // writeFile() checks the generation again because a clear may come in between.
    m_storePool.start([this, cover = std::move(cover), key = std::move(key), generation] {
        writeFile(cover, key, generation);
    });
}

bool ArtworkCache::keepInMemory(const Cover& cover, const QString& key, qint64 cost,
                                quint64 generation) {
    std::lock_guard lock(m_clearMutex);
    if (generation != m_generation)
        return false;
    m_memory.insert(key, cover, cost);
    return true;
}

void ArtworkCache::writeFile(const Cover& cover, const QString& key, quint64 generation) {
    const auto path = filePath(key);
    if (!path || cover.isNull())
        return;
    // Written beside the target and renamed over it, so a reader never sees half a JPEG.
    AtomicFileWrite file(*path);
    // Staging runs outside the lock, so a slow write does not hold up clearAll(); only the commit
    // is ordered against it.
    if (!file.stage(cover.bytes()))
        return; // the unfinished file is discarded with `file`
    std::lock_guard lock(m_clearMutex);
    // The check and the commit happen under m_clearMutex, which clearAll()'s folder sweep also
    // holds. The rename therefore lands wholly before or after that sweep.
    if (generation == m_generation)
        file.commit();
}

void ArtworkCache::waitForBackgroundStores() {
    m_storePool.waitForDone();
}

std::shared_ptr<ArtworkFetch> ArtworkCache::beginFetch(const QString& key) {
    std::lock_guard lock(m_inflightMutex);
    // Returns nullptr rather than the fetch already registered, so a second caller gives up
    // instead of waiting.
    if (m_inflight.contains(key))
        return nullptr;
    auto fetch = std::make_shared<ArtworkFetch>();
    m_inflight.insert(key, fetch);
    return fetch;
}

void ArtworkCache::endFetch(const QString& key, const std::shared_ptr<ArtworkFetch>& fetch) {
    std::lock_guard lock(m_inflightMutex);
    const auto found = m_inflight.constFind(key);
    // Comparing the pointer stops a fetch that ends after clearAll() from removing a newer fetch
    // registered under the same key.
    if (found != m_inflight.cend() && *found == fetch)
        m_inflight.erase(found);
}

void ArtworkCache::clearAll() {
    {
        std::lock_guard lock(m_clearMutex);
        // The generation is raised and memory emptied under one lock, so any store that checks
        // afterwards sees the new generation.
        ++m_generation;
        m_memory.clear();
    }
    QHash<QString, std::shared_ptr<ArtworkFetch>> cancelled;
    {
        std::lock_guard lock(m_inflightMutex);
        // The table is swapped out under the lock and cancelled outside it, so the lock is held
        // only briefly. New fetches can register at once in the fresh, empty table.
        cancelled.swap(m_inflight);
    }
    for (const auto& fetch : std::as_const(cancelled))
        fetch->cancel();
    if (m_folder.isEmpty())
        return;
    // The lock is held for the whole sweep, so no commit can place a file between the listing and
    // the deletion.
    std::lock_guard lock(m_clearMutex);
    const QDir folder(m_folder);
    const auto entries =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link to a directory is removed as a link rather than having its target emptied.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

namespace {
int pixelLimit(double maxPixelSize) {
    // The negated comparison sends NaN as well as values below 1 to a limit of 1. Very large
    // values are clamped to the largest int before the cast.
    if (!(maxPixelSize >= 1))
        return 1;
    return int(std::min(maxPixelSize, double(std::numeric_limits<int>::max())));
}
} // namespace

std::optional<QImage> ArtworkCache::thumbnail(const QByteArray& data, double maxPixelSize) {
    const int limit = pixelLimit(maxPixelSize);
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Scaling while decoding lets JPEG skip most of the work; the longer side does not change
    // with the orientation, so the stored size serves.
    const QSize stored = reader.size();
    // An unknown stored size gives no scaled size, and a size already within the limit gives
    // itself. In both cases the reader decodes at full size.
    if (const auto scaled = downscaledSize(stored, limit); scaled && *scaled != stored)
        reader.setScaledSize(*scaled);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // This second check catches images still larger than the limit after decoding, such as those
    // whose size was unknown beforehand.
    if (std::max(image.width(), image.height()) > limit)
        return downscale(image, limit);
    return image;
}

std::optional<QImage> artworkThumbnail(const QByteArray& bytes, double maxPixelSize) {
    if (std::optional<QImage> image = ArtworkCache::thumbnail(bytes, maxPixelSize))
        return image;
    // The fallback decodes without scaling, so its result may be larger than maxPixelSize.
    QImage plain = QImage::fromData(bytes);
    if (plain.isNull())
        return std::nullopt;
    return plain;
}

std::optional<QSize> ArtworkCache::downscaledSize(QSize size, double maxDimension) {
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width <= 0 || height <= 0 || std::isnan(maxDimension))
        return std::nullopt;
    // The scale is capped at 1 so nothing is enlarged. For example, 1200×800 with a limit of 600
    // gives a scale of 0.5 and a size of 600×400, while 300×200 stays 300×200.
    const double scale = std::min(maxDimension / double(std::max(width, height)), 1.0);
    const auto side = [scale](qint64 length) {
        // Each side is truncated and then raised to at least 1. For example, 6000×2 with a limit
        // of 600 gives a scale of 0.1, so 600×1 rather than 600×0.
        return int(std::max<double>(1, std::trunc(double(length) * scale)));
    };
    return QSize(side(width), side(height));
}

std::optional<QImage> ArtworkCache::downscale(const QImage& image, double maxDimension) {
    const auto size = downscaledSize(image.size(), maxDimension);
    if (!size)
        return std::nullopt;
    // IgnoreAspectRatio is used because the target size already keeps the ratio, apart from
    // truncation.
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return std::nullopt;
    // A device pixel ratio of 1 makes the pixel size the logical size, whatever ratio the source
    // image carried.
    scaled.setDevicePixelRatio(1);
    return scaled;
}
