/*
 * Tests ArtworkStore against fake music services, a real ArtworkCache in a temporary folder and a
 * virtual scheduler. Each test drives fetches through the fake's loadArtwork op by setting
 * results, holding answers and resolving them. It then advances virtual time so the store
 * publishes, and checks artwork(), failedArtworkKeys(), the cache's memory and the files in the
 * artwork folder. Fetched covers are encoded on the global thread pool and disk reads finish on
 * the cache's thread, so tests alternate real waits with virtual time. The fixture destroys the
 * store before the scheduler and the cache, and first drains all pending work.
 */
#include "model/ArtworkStore.h"

#include "base/VirtualScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "model/ArtworkCache.h"
#include "model/MusicServiceError.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A solid-colour image with no alpha channel, 64 by 64 dark red unless told otherwise.
QImage cover(int width = 64, int height = 64, QColor colour = Qt::darkRed) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// value() throws if encoding fails, so a test using this never works with an empty cover.
Cover encodedCover() {
    return Cover::encode(cover()).value();
}

class ArtworkStoreFixture : public ::testing::Test, protected FakeServiceSet {
protected:
    // The destructor body runs before any member is destroyed, so this draining happens while the
    // store, the scheduler and the cache all still exist.
    ~ArtworkStoreFixture() override {
        settle(); // no load may resume once the store and the cache are gone
        cache.waitForBackgroundStores();
    }

    // Albums "album0" to "album<count-1>" with no artwork URL and no service, so only their ids
    // tell them apart.
    static QList<Album> albums(int count) {
        QList<Album> list;
        for (int i = 0; i < count; ++i)
            list.append(Album{QString("album%1").arg(i), "T", "A", std::nullopt, "g", std::nullopt,
                              std::nullopt, std::nullopt});
        return list;
    }
    // The album ids in the order the fake received loadArtwork calls; the album is the first
    // element of each recorded call.
    QStringList fetchedIDs(FakeMusicService* service) const {
        QStringList ids;
        for (const auto& call : service->ops.loadArtwork.calls())
            ids.append(std::get<0>(call).id);
        return ids;
    }
    // Counts the cover files the cache has written under the application folder's "artwork"
    // directory.
    qsizetype fileCount() const {
        return QDir(QDir(paths.applicationFolder).filePath("artwork"))
            .entryList(QDir::Files)
            .size();
    }
    // Covers read from disk come back from the cache's thread and are published on virtual time.
    template <typename Predicate> bool waitUntil(Predicate done) {
        // Each poll moves virtual time on by 50 ms before checking; qWaitFor runs the event loop
        // between polls and gives up after 5000 ms of real time.
        return QTest::qWaitFor(
            [&] {
                scheduler.advance(50ms);
                return done();
            },
            5000);
    }
    // Fetched covers are encoded on a worker thread before they are published; this lets every
    // encode finish and its load go on, then lets the publication delay pass.
    void settle() {
        // One pass is not enough: events processed after a pool wait can start more pool work,
        // which the next pass then waits for.
        for (int pass = 0; pass < 3; ++pass) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        // 50 ms is the publication delay the prefetch test pins down: 49 ms publishes nothing, 50
        // ms publishes everything.
        scheduler.advance(50ms);
    }

    // The store takes the cache and the scheduler in its constructor, so it is declared after
    // them; members are destroyed in reverse order, so the store goes first.
    QTemporaryDir home;
    AppPaths paths{home.filePath("Pendrel"), home.filePath("config")};
    ArtworkCache cache{paths};
    VirtualScheduler scheduler;
    ArtworkStore store{cache, services, scheduler};
};

} // namespace

// The window is nine indices centred on the current one, four before and four after, taken modulo
// the count. For (20, 1) it runs from 1-4 = -3 → 17 up to 1+4 = 5. For a count of 3 the same
// albums repeat, and a count of 1 gives nine zeros.
TEST(ArtworkStoreWindow, WrapsAroundTheEnds) {
    using W = std::array<qsizetype, 9>;
    EXPECT_EQ(ArtworkStore::prefetchWindow(20, 1), (W{17, 18, 19, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ArtworkStore::prefetchWindow(20, 19), (W{15, 16, 17, 18, 19, 0, 1, 2, 3}));
    EXPECT_EQ(ArtworkStore::prefetchWindow(3, 0), (W{2, 0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(ArtworkStore::prefetchWindow(1, 0), (W{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The key is "<kind>:<id>", and the kind comes from the settings (appleMusic by default), never
// from album.service.
TEST_F(ArtworkStoreFixture, KeysFollowTheChosenServiceNotTheAlbums) {
    Album album = albums(1).front();
    album.service = MusicServiceKind::spotify;
    EXPECT_EQ(store.artworkKey(album), "appleMusic:album0");
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    EXPECT_EQ(store.artworkKey(album), "spotify:album0");
}

// Prefetch issues every request at once, in window order, each asking for size 600. Covers reach
// the memory cache before publication, are published together after the delay and are then written
// to disk in the background.
TEST_F(ArtworkStoreFixture, PrefetchFetchesTheWindowInOrderAndPublishesLater) {
    appleMusic->ops.loadArtwork.setResult(cover());
    store.prefetch(albums(20), 1, *appleMusic);
    EXPECT_EQ(fetchedIDs(appleMusic),
              (QStringList{"album17", "album18", "album19", "album0", "album1", "album2", "album3",
                           "album4", "album5"}));
    // 600 is also the largest side Cover::encode keeps, as CoverTest shows for a 1200 by 900
    // image.
    EXPECT_EQ(std::get<1>(appleMusic->ops.loadArtwork.lastCall()), 600);
    // Each cover is kept in memory as its publication is scheduled.
    for (const int album : {17, 18, 19, 0, 1, 2, 3, 4, 5})
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return cache.memoryCover(QString("appleMusic:album%1").arg(album)).has_value();
        }));
    EXPECT_TRUE(store.artwork().isEmpty());
    scheduler.advance(49ms);
    EXPECT_TRUE(store.artwork().isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(store.artwork().size(), 9);
    EXPECT_TRUE(cache.memoryCover("appleMusic:album17"));
    cache.waitForBackgroundStores();
    EXPECT_EQ(fileCount(), 9);
}

// Three albums fill the nine-slot window with repeats, yet each is fetched once, in order of first
// appearance (2, 0, 1). This holds whether the answers arrive at once or are held and resolved
// later.
TEST_F(ArtworkStoreFixture, AShortListFetchesEachAlbumOnce) {
    for (const bool answerAtOnce : {false, true}) {
        SCOPED_TRACE(answerAtOnce);
        store.clear();
        cache.clearAll();
        appleMusic->ops.loadArtwork.clearCalls();
        appleMusic->ops.loadArtwork.setResult(cover());
        // hold(true) makes each call wait until the test resolves it; hold(false) answers at once
        // with the set result.
        appleMusic->ops.loadArtwork.hold(!answerAtOnce);
        store.prefetch(albums(3), 0, *appleMusic);
        EXPECT_EQ(fetchedIDs(appleMusic), (QStringList{"album2", "album0", "album1"}));
        while (appleMusic->ops.loadArtwork.waitingCount() > 0)
            appleMusic->ops.loadArtwork.resolve(cover());
        EXPECT_TRUE(waitUntil([this] { return store.artwork().size() == 3; }));
    }
}

// The first cover is in this cache's memory under its current generation. The second exists only
// as a file written by another cache instance on the same paths. Neither needs the service, and
// the disk hit is copied into memory.
TEST_F(ArtworkStoreFixture, MemoryAndDiskHitsNeedNoService) {
    cache.store(encodedCover(), "appleMusic:album0", 1, cache.generation());
    ArtworkCache(paths).store(encodedCover(), "appleMusic:album1", 1, 0); // on disk only
    store.load(albums(2)[0], *appleMusic);
    store.load(albums(2)[1], *appleMusic);
    ASSERT_TRUE(waitUntil([this] { return store.artwork().size() == 2; }));
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 0);
    EXPECT_TRUE(cache.memoryCover("appleMusic:album1"));
}

// A load started before clear() must not publish, even though its disk read still completes
// afterwards.
TEST_F(ArtworkStoreFixture, ClearingDuringADiskReadPublishesNothing) {
    ArtworkCache(paths).store(encodedCover(), "appleMusic:album0", 1, 0);
    ArtworkCache(paths).store(encodedCover(), "appleMusic:album1", 1, 0);
    const QList<Album> list = albums(2);
    store.load(list[0], *appleMusic);
    store.clear();
    // The files are read in order: once the later cover is published, the earlier read is back.
    store.load(list[1], *appleMusic);
    ASSERT_TRUE(waitUntil([this] { return store.artwork().contains("album1"); }));
    EXPECT_EQ(store.artwork().keys(), QStringList{"album1"});
}

// An oversized answer is scaled to fit 600 with its aspect ratio kept: 1200 by 900 becomes 600 by
// 450, both in the published artwork and in the memory cache.
TEST_F(ArtworkStoreFixture, LargeCoversAreScaledDown) {
    appleMusic->ops.loadArtwork.setResult(cover(1200, 900));
    store.load(albums(1)[0], *appleMusic);
    ASSERT_TRUE(waitUntil([&] { return store.artwork().contains("album0"); }));
    EXPECT_EQ(store.artwork().value("album0").size(), QSize(600, 450));
    EXPECT_EQ(cache.memoryCover("appleMusic:album0")->size(), QSize(600, 450));
}

// While publishing is suspended, a fetched cover still reaches the memory cache but is not
// published. The next prefetch after resuming publishes it from memory without a second service
// call.
TEST_F(ArtworkStoreFixture, SuspendedPublishingWaitsForTheNextPrefetch) {
    appleMusic->ops.loadArtwork.hold();
    const QList<Album> list = albums(1);
    store.prefetch(list, 0, *appleMusic);
    store.setSuspendPublishing(true); // the tracklist opens
    appleMusic->ops.loadArtwork.resolve(cover());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return cache.memoryCover("appleMusic:album0").has_value(); }));
    scheduler.advance(50ms);
    EXPECT_TRUE(store.artwork().isEmpty());

    store.setSuspendPublishing(false);
    store.prefetch(list, 0, *appleMusic);
    scheduler.advance(50ms);
    EXPECT_TRUE(store.artwork().contains("album0"));
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 1);
}

// An answer with no image marks the key as failed, so later load and warmUp calls skip it. Only
// prefetch retries it.
TEST_F(ArtworkStoreFixture, AFailedKeyIsRetriedOnlyAfterTheNextPrefetch) {
    const QList<Album> list = albums(1);
    store.load(list[0], *appleMusic); // answers no image
    EXPECT_TRUE(store.failedArtworkKeys().contains("appleMusic:album0"));
    store.load(list[0], *appleMusic);
    store.warmUp(list, *appleMusic);
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 1);

    // The other service keeps its own keys.
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    // The settings are switched first because the key follows the chosen service; the Spotify key
    // has never failed, so it is fetched.
    store.load(list[0], *spotify);
    EXPECT_EQ(spotify->ops.loadArtwork.callCount(), 1);
    settings.setMusicServiceKind(MusicServiceKind::appleMusic);

    appleMusic->ops.loadArtwork.setResult(cover());
    store.prefetch(list, 0, *appleMusic);
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 2);
    EXPECT_TRUE(waitUntil([this] { return store.artwork().contains("album0"); }));
}

// After both caches are cleared, the answer to an earlier held fetch must leave nothing behind:
// nothing in memory, no published artwork, no file and no failed key.
TEST_F(ArtworkStoreFixture, ClearingTheCachesDuringAFetchLeavesNoTrace) {
    appleMusic->ops.loadArtwork.hold();
    const QList<Album> list = albums(1);
    store.load(list[0], *appleMusic);
    cache.clearAll();
    store.clear();
    appleMusic->ops.loadArtwork.resolve(cover());
    settle();
    cache.waitForBackgroundStores();
    EXPECT_TRUE(store.artwork().isEmpty());
    EXPECT_TRUE(store.failedArtworkKeys().isEmpty());
    EXPECT_FALSE(cache.memoryCover("appleMusic:album0"));
    EXPECT_EQ(fileCount(), 0);

    // Nor does an empty answer mark the key as failed.
    store.load(list[0], *appleMusic);
    cache.clearAll();
    appleMusic->ops.loadArtwork.resolve(std::nullopt);
    EXPECT_TRUE(store.failedArtworkKeys().isEmpty());
}

// clearAll lets a second fetch of the same key start while the first is still held. A third load
// then finds the second in flight and asks for nothing.
TEST_F(ArtworkStoreFixture, AFetchAfterClearAllIsNeverDoubled) {
    appleMusic->ops.loadArtwork.hold();
    const Album album = albums(1)[0];
    store.load(album, *appleMusic);
    cache.clearAll();
    store.load(album, *appleMusic); // a fresh fetch under the cleared caches
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 2);
    // The fake resolves the oldest held call first, which is the fetch started before clearAll.
    appleMusic->ops.loadArtwork.resolve(cover()); // the cancelled one ends first
    settle();
    store.load(album, *appleMusic);
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 2);
    appleMusic->ops.loadArtwork.resolve(cover());
    EXPECT_TRUE(waitUntil([this] { return store.artwork().contains("album0"); }));
}

// A memory hit schedules its publication for later; clear() before the delay passes must cancel
// it.
TEST_F(ArtworkStoreFixture, ACoverScheduledBeforeClearNeverAppears) {
    cache.store(encodedCover(), "appleMusic:album0", 1, cache.generation());
    store.load(albums(1)[0], *appleMusic);
    QObject::connect(&store, &ArtworkStore::changed, [] {});
    store.clear();
    scheduler.advance(50ms);
    EXPECT_TRUE(store.artwork().isEmpty());
}

// Warm-up asks for four covers at a time and starts the next slice only when the last of the
// current one answers: 4, then 8, then the remaining 2 for 10 in all.
TEST_F(ArtworkStoreFixture, WarmUpLoadsInSlicesOfFour) {
    appleMusic->ops.loadArtwork.hold();
    store.warmUp(albums(10), *appleMusic);
    for (const qsizetype calls : {4, 8, 10}) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return appleMusic->ops.loadArtwork.callCount() == calls; }));
        EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), calls);
        // Resolving the last of a slice starts the next one.
        for (qsizetype waiting = appleMusic->ops.loadArtwork.waitingCount(); waiting > 0; --waiting)
            appleMusic->ops.loadArtwork.resolve(cover());
    }
    EXPECT_TRUE(waitUntil([this] { return store.artwork().size() == 10; }));
}

// Each interrupt comes right after the first slice of four is requested, so no case ever reaches a
// fifth call. The settings are reset to appleMusic each round because the last case switches them
// away.
TEST_F(ArtworkStoreFixture, WarmUpEndsOnCancelOrAChangeOfService) {
    const struct {
        const char* name;
        std::function<void()> interrupt;
        bool dropsResults;
    } cases[] = {
        {"clear", [this] { store.clear(); }, true},
        {"new warm-up", [this] { store.warmUp({}, *appleMusic); }, true},
        {"service change", [this] { settings.setMusicServiceKind(MusicServiceKind::spotify); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setMusicServiceKind(MusicServiceKind::appleMusic);
        store.clear();
        cache.clearAll();
        appleMusic->ops.loadArtwork.clearCalls();
        appleMusic->ops.loadArtwork.hold();
        store.warmUp(albums(8), *appleMusic);
        c.interrupt();
        while (appleMusic->ops.loadArtwork.waitingCount() > 0)
            appleMusic->ops.loadArtwork.resolve(cover());
        settle();
        EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 4);
        // A cancelled warm-up drops what it fetched; one that stops for a new service does not.
        EXPECT_EQ(store.artwork().isEmpty(), c.dropsResults);
    }
}

// The fake's default answer (no cover) arrives at once, so without yielding a warm-up of 40 would
// finish before any queued event ran. The marker proves the event loop ran while calls remained.
TEST_F(ArtworkStoreFixture, AWarmUpOverCoversAnsweredAtOnceLetsTheEventLoopRunBetweenThem) {
    const QList<Album> list = albums(40); // no cover for any, answered at once
    qsizetype callsWhenTheMarkerRan = -1;
    store.warmUp(list, *appleMusic);
    QMetaObject::invokeMethod(
        &store, [&] { callsWhenTheMarkerRan = appleMusic->ops.loadArtwork.callCount(); },
        Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callsWhenTheMarkerRan >= 0; }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return appleMusic->ops.loadArtwork.callCount() == list.size(); }));
    EXPECT_LT(callsWhenTheMarkerRan, list.size());
}

// A sourceUnavailable failure ends the whole warm-up after the first call and marks that album's
// key as failed.
TEST_F(ArtworkStoreFixture, AWarmUpStopsAtTheFirstAnswerThatNoCoverCanBeHad) {
    appleMusic->ops.loadArtwork.setFailure(
        MusicServiceError::sourceUnavailable(QStringLiteral("Music isn't running.")));
    const QList<Album> list = albums(40);
    store.warmUp(list, *appleMusic);
    // One turn of the event loop per slice: a warm-up that went on would have asked for them all.
    for (qsizetype slice = 0; slice < list.size() / ArtworkStore::warmUpSliceSize; ++slice) {
        bool turned = false;
        QMetaObject::invokeMethod(
            &store, [&] { turned = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }));
    }
    EXPECT_EQ(appleMusic->ops.loadArtwork.callCount(), 1);
    EXPECT_TRUE(store.failedArtworkKeys().contains(QStringLiteral("appleMusic:album0")));
}

// The service set is declared first so that it outlives both the store and the cache; the held
// call is answered only after both are destroyed.
TEST(ArtworkStoreLifetime, AStoreThatGoesEndsItsFetchesAndNothingResumesOnItOrTheCache) {
    FakeServiceSet set; // goes last, as the services do in the program
    QTemporaryDir home;
    const AppPaths paths{home.filePath("Pendrel"), home.filePath("config")};
    auto cache = std::make_unique<ArtworkCache>(paths);
    VirtualScheduler scheduler;
    auto store = std::make_unique<ArtworkStore>(*cache, set.services, scheduler);
    set.appleMusic->ops.loadArtwork.hold();
    const Album album{"album0", "T",          "A",          std::nullopt,
                      "g",      std::nullopt, std::nullopt, std::nullopt};
    const QString key = store->artworkKey(album);
    store->load(album, *set.appleMusic);
    ASSERT_EQ(set.appleMusic->ops.loadArtwork.waitingCount(), 1);

    store.reset();
    // beginFetch succeeding shows that destroying the store released its in-flight claim on the
    // key.
    EXPECT_TRUE(cache->beginFetch(key)) << "the fetch of a store that is gone is still in flight";
    cache.reset();
    set.appleMusic->ops.loadArtwork.resolve(std::nullopt); // answered after both are gone
}
