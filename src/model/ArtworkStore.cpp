#include "model/ArtworkStore.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/ArtworkCache.h"
#include "model/MusicService.h"
#include "model/MusicServiceError.h"
#include "model/MusicServiceRegistry.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto publicationDelay = 50ms;

// The encoded cover, if any, and whether the service said that it can give none at all now.
struct FetchedCover {
    std::optional<Cover> cover;
    bool serviceUnavailable = false;
};

// Asks the service for the cover, scales it down to the cover size and encodes it. Never throws.
QCoro::Task<FetchedCover> fetchCover(MusicService* service, Album album) {
    std::optional<QImage> image;
    try {
        image = co_await service->loadArtwork(album, ArtworkStore::coverSize);
    } catch (const MusicServiceError& error) {
        co_return FetchedCover{std::nullopt,
                               error.kind() == MusicServiceError::Kind::sourceUnavailable};
    } catch (...) {
        co_return FetchedCover{}; // a cover that cannot be had is a missing cover
    }
    if (!image || image->isNull())
        co_return FetchedCover{};
    QFuture<std::optional<Cover>> encoding = QtConcurrent::run([original = *image] {
        const bool large = std::max(original.width(), original.height()) > ArtworkStore::coverSize;
        return Cover::encode(
            large ? ArtworkCache::downscale(original, ArtworkStore::coverSize).value_or(original)
                  : original);
    });
    const std::optional<Cover> cover = co_await encoding;
    co_return FetchedCover{cover};
}

} // namespace

ArtworkStore::ArtworkStore(ArtworkCache& cache, MusicServiceRegistry& services,
                           Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_cache(cache), m_services(services), m_scheduler(scheduler) {}

ArtworkStore::~ArtworkStore() {
    if (m_warmUp)
        m_warmUp->store(true);
    for (auto fetch = m_fetches.cbegin(); fetch != m_fetches.cend(); ++fetch)
        m_cache.endFetch(fetch.key(), fetch.value());
}

QString ArtworkStore::artworkKey(const Album& album) const {
    return rawValue(m_services.currentKind()) + QLatin1Char(':') + album.id;
}

void ArtworkStore::clear() {
    ++m_generation;
    m_artwork.clear();
    m_failedArtworkKeys.clear();
    if (m_warmUp)
        m_warmUp->store(true);
    m_warmUp.reset();
    Q_EMIT changed();
}

std::array<qsizetype, 9> ArtworkStore::prefetchWindow(qsizetype count, qsizetype centre) {
    std::array<qsizetype, 9> window{};
    for (qsizetype offset = -4; offset <= 4; ++offset)
        window[size_t(offset + 4)] = ((centre + offset) % count + count) % count;
    return window;
}

void ArtworkStore::prefetch(const QList<Album>& albums, qsizetype centre, MusicService& service) {
    if (albums.isEmpty())
        return;
    m_failedArtworkKeys.clear();
    const auto window = prefetchWindow(albums.size(), centre);
    if (!m_suspendPublishing) {
        for (const qsizetype index : window) {
            const Album& album = albums[index];
            if (m_artwork.contains(album.id))
                continue;
            if (const auto cover = m_cache.memoryCover(artworkKey(album)))
                publish(*cover, album.id);
        }
    }
    for (const qsizetype index : window)
        load(albums[index], service);
}

void ArtworkStore::load(const Album& album, MusicService& service) {
    startDetached(this, QStringLiteral("Cover load"),
                  [this, album, service = &service]() -> QCoro::Task<> {
                      return loadCover(album, service, nullptr);
                  });
}

void ArtworkStore::publish(const Cover& cover, const QString& albumID) {
    m_scheduler.after(publicationDelay, this, [this, cover, albumID, generation = m_generation] {
        if (m_suspendPublishing || generation != m_generation)
            return;
        m_artwork.insert(albumID, cover);
        Q_EMIT changed();
    });
}

QCoro::Task<> ArtworkStore::loadCover(Album album, MusicService* service, CancelFlag warmUp) {
    const QString key = artworkKey(album);
    if (m_artwork.contains(album.id))
        co_return;
    if (auto cover = m_cache.memoryCover(key)) {
        publish(*cover, album.id);
        co_return;
    }
    QPointer<ArtworkStore> self(this);
    // Only a file that is there costs a trip to the worker thread, where its JPEG is decoded.
    if (const auto path = m_cache.filePath(key); path && QFileInfo::exists(*path)) {
        const quint64 generation = m_generation;
        const std::optional<Cover> cover = co_await m_cache.diskCoverInBackground(key);
        if (!self || generation != m_generation)
            co_return; // cleared meanwhile
        if (cover) {
            publish(*cover, album.id);
            co_return;
        }
    }
    if (m_failedArtworkKeys.contains(key))
        co_return;
    const auto fetch = m_cache.beginFetch(key);
    if (!fetch)
        co_return; // in flight already; not waited for
    const quint64 cacheGeneration = m_cache.generation();
    m_fetches.insert(key, fetch); // a clearing of the caches may begin another under the key
    const FetchedCover fetched = co_await fetchCover(service, album);
    if (!self)
        co_return; // it ended the fetch as it went
    if (m_fetches.value(key) == fetch)
        m_fetches.remove(key);
    m_cache.endFetch(key, fetch);
    if (fetch->isCancelled() || (warmUp && warmUp->load()))
        co_return; // the caches were cleared or the warm-up ended meanwhile: no trace
    const std::optional<Cover>& cover = fetched.cover;
    if (!cover) {
        m_failedArtworkKeys.insert(key);
        if (fetched.serviceUnavailable && warmUp)
            warmUp->store(true); // the other covers cannot be had now either
        co_return;
    }
    publish(*cover, album.id);
    m_cache.storeInBackground(*cover, key, cover->bytes().size(), cacheGeneration);
}

void ArtworkStore::warmUp(QList<Album> albums, MusicService& service) {
    if (m_warmUp)
        m_warmUp->store(true);
    m_warmUp = std::make_shared<std::atomic<bool>>(false);
    startWarmUpSlice(std::make_shared<WarmUpRun>(
        WarmUpRun{std::move(albums), &service, m_services.currentKind(), m_warmUp}));
}

void ArtworkStore::startWarmUpSlice(std::shared_ptr<WarmUpRun> run) {
    startDetached(this, QStringLiteral("Cover warm-up"),
                  [this, run]() -> QCoro::Task<> { return runWarmUpSlice(run); });
}

bool ArtworkStore::hasEnded(const WarmUpRun& run) const {
    return run.cancelled->load() || m_services.currentKind() != run.kind ||
           run.next >= run.albums.size();
}

QCoro::Task<> ArtworkStore::runWarmUpSlice(std::shared_ptr<WarmUpRun> run) {
    QPointer<ArtworkStore> self(this);
    const qsizetype end = std::min(run->next + warmUpSliceSize, run->albums.size());
    std::vector<QCoro::Task<>> slice;
    for (; run->next < end && !hasEnded(*run); ++run->next)
        slice.push_back(loadCover(run->albums.at(run->next), run->service, run->cancelled));
    for (auto& load : slice) // the loads run at once; this waits for all of them
        co_await std::move(load);
    if (!self || hasEnded(*run))
        co_return;
    // The next slice waits for a turn of the event loop, so that covers answered at once (cached,
    // or none) never keep the main thread from its events for long.
    QMetaObject::invokeMethod(
        this, [this, run] { startWarmUpSlice(run); }, Qt::QueuedConnection);
}
