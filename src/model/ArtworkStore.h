#pragma once

#include "model/Album.h"
#include "model/Cover.h"
#include "model/Enumerations.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <qcoro/qcorotask.h>

class ArtworkCache;
class ArtworkFetch;
class MusicService;
class MusicServiceRegistry;
class Scheduler;

// The covers of the albums on show, published by album id for the views. Fills itself from the
// artwork caches and, for covers not cached yet, from the music service, publishing each cover a
// moment after it is found. Covers stay encoded here (the views decode the few they draw), so the
// table can keep a whole library's. Main thread only; fetching, scaling and JPEG reading and
// writing happen elsewhere.
class ArtworkStore final : public QObject {
    Q_OBJECT

public:
    static constexpr int coverSize = 600;
    static constexpr qsizetype warmUpSliceSize = 4;

    ArtworkStore(ArtworkCache& cache, MusicServiceRegistry& services, Scheduler& scheduler,
                 QObject* parent = nullptr);
    // Ends its fetches in the cache: a service may answer them after the cache is gone too.
    ~ArtworkStore() override;

    [[nodiscard]] const QHash<QString, Cover>& artwork() const { return m_artwork; }

    [[nodiscard]] bool suspendPublishing() const { return m_suspendPublishing; }
    void setSuspendPublishing(bool suspend) { m_suspendPublishing = suspend; }

    [[nodiscard]] const QSet<QString>& failedArtworkKeys() const { return m_failedArtworkKeys; }
    void clearFailedArtworkKeys() { m_failedArtworkKeys.clear(); }

    // The raw value of the service chosen now, ":" and the album's id.
    [[nodiscard]] QString artworkKey(const Album& album) const;

    // Forgets every cover and failed key and ends the warm-up.
    void clear();
    // The covers of the nine albums around `centre`, the list wrapping around its ends.
    void prefetch(const QList<Album>& albums, qsizetype centre, MusicService& service);
    // Loads the covers of the whole list in the background, a few at a time with a turn of the
    // event loop in between; stops at the first answer that the service can give none now.
    void warmUp(QList<Album> albums, MusicService& service);
    void load(const Album& album, MusicService& service);
    // Shows the cover under the album id after a short delay, unless publishing is suspended
    // then or the store has been cleared since.
    void publish(const Cover& cover, const QString& albumID);

    static std::array<qsizetype, 9> prefetchWindow(qsizetype count, qsizetype centre);

Q_SIGNALS:
    void changed();

private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    // A warm-up's albums and how far it went; it ends when cancelled, when the music service
    // changes, or when a service says that it can give no cover now.
    struct WarmUpRun {
        QList<Album> albums;
        MusicService* service;
        MusicServiceKind kind;
        CancelFlag cancelled;
        qsizetype next = 0;
    };

    // Publishes a cached cover, else starts a fetch that the returned task completes. A fetch
    // that the service answers as unavailable sets `warmUp`.
    QCoro::Task<> loadCover(Album album, MusicService* service, CancelFlag warmUp);
    void startWarmUpSlice(std::shared_ptr<WarmUpRun> run);
    QCoro::Task<> runWarmUpSlice(std::shared_ptr<WarmUpRun> run);
    [[nodiscard]] bool hasEnded(const WarmUpRun& run) const;

    ArtworkCache& m_cache;
    MusicServiceRegistry& m_services;
    Scheduler& m_scheduler;

    QHash<QString, Cover> m_artwork;
    bool m_suspendPublishing = false;
    QSet<QString> m_failedArtworkKeys;
    CancelFlag m_warmUp;
    quint64 m_generation = 0;                                // counts clear()
    QHash<QString, std::shared_ptr<ArtworkFetch>> m_fetches; // begun here, by artwork key
};
