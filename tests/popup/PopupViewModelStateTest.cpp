/*
 * Checks which albums the view model starts with from a stored snapshot, how it purges other
 * services' albums, and what resetForReload clears and keeps. A snapshot is used only when its
 * source, playlist and service match the settings; repeats collapse to their first place. The
 * reset tests look at the loader, the motion, the tracklist and the artwork store behind the
 * model, and count the change signals the model sends.
 */
#include "PopupViewModelFixture.h"
#include "model/ArtworkStore.h"
#include "model/MusicServiceError.h"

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
    // Repeats keep their first place, and albums tagged for the other service are dropped. A
    // snapshot of another source or service gives no albums.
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
        // Cleared per case so that only that case's snapshot is on disk; create() replaces the
        // model each time.
        snapshots.clear();
        storeSnapshot(c.source, c.albums, c.service, c.playlistID);
        create();
        EXPECT_EQ(idsOnShow(), c.shown) << c.name;
        EXPECT_EQ(model->position(), 0) << c.name;
    }
}

TEST_F(PopupViewModelStateTest, APlaylistSnapshotFitsOnlyThePlaylistChosen) {
    // The chosen playlist is p2, so a snapshot saved for p1 gives nothing and one saved for p2 is
    // used.
    settings.setShowOnOpen(Source::dedicatedPlaylist);
    settings.setDedicatedPlaylistID(QStringLiteral("p2"));
    storeSnapshot(Source::dedicatedPlaylist, {album("a")}, K::appleMusic, "p1");
    EXPECT_TRUE(create().albums().isEmpty());
    storeSnapshot(Source::dedicatedPlaylist, {album("a")}, K::appleMusic, "p2");
    EXPECT_EQ(ids(create().albums()), QStringList{"a"});
}

TEST_F(PopupViewModelStateTest, WithoutAlbumsThereIsNoCurrentAlbum) {
    // With an empty list the index stays 0 and there is no current album.
    create();
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_FALSE(model->currentAlbum());
}

TEST_F(PopupViewModelStateTest, PurgeAfterTheServiceChangedKeepsOnlyTheNewServicesAlbums) {
    const QString spotifyID(22, 'x');
    // Of these five, only a and m|1 are expected for the Music app. The 22-character id, "short",
    // and the album tagged for Spotify are left out.
    storeSnapshot(Source::recentlyPlayed, {album("a"), Album{.id = "m|1"}, Album{.id = spotifyID},
                                           Album{.id = "short"}, album("s", K::spotify)});
    create();
    EXPECT_EQ(model->albums().size(), 2) << "the Music app's own: a and m|1";

    settings.setMusicServiceKind(K::spotify);
    // After switching to Spotify none of the kept albums remain, and purging starts no load.
    model->purgeOtherServiceAlbums();
    EXPECT_TRUE(model->albums().isEmpty()) << "purging only drops, the next show loads";
}

TEST_F(PopupViewModelStateTest, ResetEmptiesTheListUnderANewGenerationAndKeepsTheRest) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    create();
    // A failed load sets the loader's error before the reset, so the test can see that the reset
    // keeps it.
    appleMusic().ops.loadAlbums.setFailure(MusicServiceError::sourceUnavailable("offline"));
    model->prepareForShow();
    runPosted();
    ASSERT_EQ(model->loader()->loadError(), "offline");
    const quint64 generation = model->loader()->refreshGeneration();
    model->artworkStore()->setSuspendPublishing(true); // as while a tracklist is open

    QSignalSpy changes(model.get(), &PopupViewModel::albumsChanged);
    // Expected: the list and position emptied, the refresh generation up by one, paging and
    // tracklist state cleared, cover publishing resumed, and the error still set.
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
    // The list is already empty, so the reset sends no albumsChanged.
    model->resetForReload(); // empty already
    EXPECT_EQ(albumsChanged.count(), 0);

    // One queued page of two albums with no more to come, so the load switches isLoading on and
    // then off.
    appleMusic().ops.loadAlbums.queueResult(AlbumPage{albums("a", 0, 2), false});
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(albumsChanged.count(), 1);
    EXPECT_EQ(loading.count(), 2) << "on while the empty list loads, off once filled";
}

} // namespace
