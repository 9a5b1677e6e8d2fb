#include "PopupViewModelFixture.h"
#include "model/ArtworkStore.h"
#include "model/MusicServiceError.h"

#include "support/QueueHold.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class PopupViewModelStateTest : public PopupViewModelFixture {};

TEST_F(PopupViewModelStateTest, StartsFromAFittingSnapshotOfTheCurrentService) {
    struct Case {
        const char* name;
        Source source;
        K service;
        std::optional<QString> playlistID;
        QList<Album> albums;
        QStringList shown;
    };
    const Album a = album("a"), b = album("b");
    const Album spotifyAlbum = album("s", K::spotify);
    const Case cases[] = {
        {"fitting", Source::recentlyPlayed, K::appleMusic, std::nullopt, {a, b}, {"a", "b"}},
        {"repeats give one card at the first place",
         Source::recentlyPlayed,
         K::appleMusic,
         std::nullopt,
         {b, a, b},
         {"b", "a"}},
        {"albums of the other service left out",
         Source::recentlyPlayed,
         K::appleMusic,
         std::nullopt,
         {a, spotifyAlbum},
         {"a"}},
        {"other source", Source::dedicatedPlaylist, K::appleMusic, "p1", {a}, {}},
        {"other service", Source::recentlyPlayed, K::spotify, std::nullopt, {a}, {}},
        {"empty", Source::recentlyPlayed, K::appleMusic, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        snapshots.clear();
        storeSnapshot(c.source, c.albums, c.service, c.playlistID);
        create();
        EXPECT_EQ(idsOnShow(), c.shown) << c.name;
        EXPECT_EQ(model->position(), 0) << c.name;
    }
}

TEST_F(PopupViewModelStateTest, APlaylistSnapshotFitsOnlyThePlaylistChosen) {
    settings.setShowOnOpen(Source::dedicatedPlaylist);
    settings.setDedicatedPlaylistID(QStringLiteral("p2"));
    storeSnapshot(Source::dedicatedPlaylist, {album("a")}, K::appleMusic, "p1");
    EXPECT_TRUE(create().albums().isEmpty());
    storeSnapshot(Source::dedicatedPlaylist, {album("a")}, K::appleMusic, "p2");
    EXPECT_EQ(ids(create().albums()), QStringList{"a"});
}

TEST_F(PopupViewModelStateTest, WithoutAlbumsThereIsNoCurrentAlbum) {
    create();
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_FALSE(model->currentAlbum());
}

TEST_F(PopupViewModelStateTest, PurgeAfterTheServiceChangedKeepsOnlyTheNewServicesAlbums) {
    const QString spotifyID(22, 'x');
    storeSnapshot(Source::recentlyPlayed, {album("a"), Album{.id = "m|1"}, Album{.id = spotifyID},
                                           Album{.id = "short"}, album("s", K::spotify)});
    create();
    EXPECT_EQ(model->albums().size(), 2) << "the Music app's own: a and m|1";

    settings.setMusicServiceKind(K::spotify);
    model->purgeOtherServiceAlbums();
    EXPECT_TRUE(model->albums().isEmpty()) << "purging only drops, the next show loads";
}

TEST_F(PopupViewModelStateTest, ResetEmptiesTheListUnderANewGenerationAndKeepsTheRest) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    create();
    appleMusic().ops.loadAlbums.setFailure(MusicServiceError::sourceUnavailable("offline"));
    model->prepareForShow();
    runPosted();
    ASSERT_EQ(model->loader()->loadError(), "offline");
    const quint64 generation = model->loader()->refreshGeneration();
    model->artworkStore()->setSuspendPublishing(true); // as while a tracklist is open

    QSignalSpy changes(model.get(), &PopupViewModel::albumsChanged);
    model->resetForReload();

    EXPECT_TRUE(model->albums().isEmpty());
    EXPECT_EQ(model->position(), 0);
    EXPECT_EQ(model->loader()->refreshGeneration(), generation + 1);
    EXPECT_FALSE(model->loader()->hasMore());
    EXPECT_FALSE(model->loader()->isPaging());
    EXPECT_EQ(model->motion()->scrollSpeed(), 0);
    EXPECT_FALSE(model->trackList()->state());
    EXPECT_FALSE(model->trackList()->trackListAnimating());
    EXPECT_FALSE(model->trackList()->trackListVideoURL());
    EXPECT_FALSE(model->artworkStore()->suspendPublishing())
        << "covers must not stay held back after a reset";
    EXPECT_EQ(model->loader()->loadError(), "offline") << "the next show clears it";
    EXPECT_FALSE(changes.isEmpty());
}

TEST_F(PopupViewModelStateTest, PublishedValuesAnnounceOnlyRealChanges) {
    create();
    QSignalSpy albumsChanged(model.get(), &PopupViewModel::albumsChanged);
    QSignalSpy loading(model->loader(), &AlbumLoader::isLoadingChanged);
    model->resetForReload(); // empty already
    EXPECT_EQ(albumsChanged.count(), 0);

    appleMusic().ops.loadAlbums.queueResult(AlbumPage{albums("a", 0, 2), false});
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(albumsChanged.count(), 1);
    EXPECT_EQ(loading.count(), 2) << "on while the empty list loads, off once filled";
}

} // namespace

namespace {

class SnapshotReadTest : public PopupViewModelFixture {};

TEST_F(SnapshotReadTest, CreationLeavesTheReadToAnotherThread) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    QueueHold hold(snapshots);
    createWithoutWaiting();
    EXPECT_TRUE(hold.isHeld()) << "the creation waited for the snapshot";
    EXPECT_TRUE(model->loader()->isReadingSnapshot());
    EXPECT_TRUE(model->albums().isEmpty());

    QSignalSpy read(model->loader(), &AlbumLoader::snapshotRead);
    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() == 1; }));
    EXPECT_FALSE(model->loader()->isReadingSnapshot());
    EXPECT_EQ(idsOnShow(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(model->position(), 0);
}

TEST_F(SnapshotReadTest, AShowWhileTheReadRunsShowsItsAlbumsAtOnce) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    appleMusic().ops.loadAlbums.hold();
    // Released from another thread while the show waits for it.
    QueueHold hold(snapshots, 200ms);
    createWithoutWaiting();
    QSignalSpy read(model->loader(), &AlbumLoader::snapshotRead);
    model->prepareForShow();
    EXPECT_EQ(idsOnShow(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_FALSE(model->loader()->isReadingSnapshot());
    EXPECT_EQ(read.count(), 1);
}

TEST_F(SnapshotReadTest, ReadyingTheFirstShowWhileTheReadRunsLoadsItsCoversOnceItIsIn) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::red);
    appleMusic().ops.loadArtwork.setResult(cover);
    QueueHold hold(snapshots);
    createWithoutWaiting();
    model->prepareFirstShow();
    EXPECT_TRUE(hold.isHeld()) << "readying the first show read the snapshot on this thread";
    EXPECT_EQ(appleMusic().ops.loadArtwork.callCount(), 0);

    hold.release();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        scheduler.advance(10ms);
        return appleMusic().ops.loadArtwork.callCount() == 3;
    })) << appleMusic().ops.loadArtwork.callCount();
}

TEST_F(SnapshotReadTest, AReadAskedForUnderOtherSettingsIsDropped) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"reset", [this] { model->resetForReload(); }},
        {"other service", [this] { settings.setMusicServiceKind(K::spotify); }},
        {"other source", [this] { settings.setShowOnOpen(Source::likedSongs); }},
    };
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setMusicServiceKind(K::appleMusic);
        settings.setShowOnOpen(Source::recentlyPlayed);
        QueueHold hold(snapshots);
        createWithoutWaiting();
        c.change();
        hold.release();
        waitForSnapshotRead();
        EXPECT_TRUE(model->albums().isEmpty());
    }
}

class BackgroundWarmUpTest : public PopupViewModelFixture {};

TEST_F(BackgroundWarmUpTest, TheCentreAlbumsTracksAreFetchedAMomentAfterAFill) {
    create();
    appleMusic().ops.loadAlbums.queueResult(AlbumPage{albums("a", 0, 3), false});
    appleMusic().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("a2"));
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(appleMusic().ops.loadTracks.callCount(), 0);
    scheduler.advance(349ms);
    EXPECT_EQ(appleMusic().ops.loadTracks.callCount(), 0);
    scheduler.advance(1ms);
    ASSERT_EQ(appleMusic().ops.loadTracks.callCount(), 1);
    EXPECT_EQ(std::get<0>(appleMusic().ops.loadTracks.lastCall()).id, "a2");
}

TEST_F(BackgroundWarmUpTest, CanvasVideosArePrefetchedOnlyForSpotifyAlbums) {
    const QHash<QString, QUrl> videos{{"t1", QUrl("https://canvas.example/t1.mp4")}};
    for (K kind : {K::appleMusic, K::spotify}) {
        settings.setMusicServiceKind(kind);
        create();
        service(kind).ops.loadTracks.setResult({AlbumTrack{.id = "t1"}, AlbumTrack{.id = "t2"}});
        service(kind).ops.loadCanvasURLs.setResult(videos);
        const Album shown = album("x", kind);
        model->trackList()->prefetchCanvas(shown);
        if (kind == K::appleMusic) {
            EXPECT_TRUE(model->trackList()->prefetchedCanvasURLs().isEmpty());
            EXPECT_EQ(service(kind).ops.loadCanvasURLs.callCount(), 0);
            continue;
        }
        EXPECT_EQ(std::get<1>(service(kind).ops.loadCanvasURLs.lastCall()),
                  (QStringList{"t1", "t2"}));
        EXPECT_EQ(model->trackList()->prefetchedCanvasURLs().value("x"), videos);
        model->trackList()->prefetchCanvas(shown);
        EXPECT_EQ(service(kind).ops.loadCanvasURLs.callCount(), 1) << "kept per album";
    }
}

} // namespace
