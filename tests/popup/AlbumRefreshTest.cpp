/*
 * Tests the refresh that follows each show. The fixture's fake loadAlbums answers page requests
 * one at a time, and answer() resolves each one and runs the merge it posts. Paging goes forty
 * albums at a time; the library source then gets a complete reload, and the refreshed list is
 * saved as the snapshot. Albums the service no longer lists are removed, and the track cache
 * pruned, only when paging or the reload reached the end. A reset drops answers still in flight,
 * and a cancelled or failed step releases the refresh.
 */
#include "PopupViewModelFixture.h"
#include "base/Error.h"
#include "model/MusicServiceError.h"

using namespace std::chrono_literals;

namespace {

class AlbumRefreshTest : public PopupViewModelFixture {
protected:
    // Shortcut to appleMusic()'s loadAlbums fake, which takes every page request and the complete
    // reload.
    FakeOperation<AlbumPage, ShowOnOpenSource, std::optional<QString>, qint64, qint64>& pages() {
        return appleMusic().ops.loadAlbums;
    }
    // With the dedicated playlist as source, a refresh only pages, with no complete reload after
    // it, as the request lists below show.
    void usePlaylist() {
        settings.setShowOnOpen(Source::dedicatedPlaylist);
        settings.setDedicatedPlaylistID(QStringLiteral("p1"));
    }
    // Answers the oldest page request and runs the merge it posts.
    void answer(QList<Album> albums, bool hasMore) {
        pages().resolve(AlbumPage{std::move(albums), hasMore});
        runPosted();
    }
};

TEST_F(AlbumRefreshTest, ASnapshotShowsAtOnceAndTheRefreshSavesItAgain) {
    usePlaylist();
    storeSnapshot(Source::dedicatedPlaylist, albums("a", 0, 3), K::appleMusic, "p1");
    create();
    // Holding the operation keeps each request waiting until answer() resolves it.
    pages().hold();
    model->prepareForShow();

    EXPECT_EQ(idsOnShow(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(model->position(), 0);
    EXPECT_FALSE(model->loader()->isLoading());

    // Advancing the clock 5 s before answering shows that savedAt is taken when the refresh ends,
    // not when the show began.
    scheduler.advance(5s);
    answer(albums("a", 0, 3), false);
    EXPECT_EQ(idsOnShow(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(model->position(), 0);
    const auto saved = storedSnapshot();
    ASSERT_TRUE(saved);
    EXPECT_EQ(ids(saved->albums), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(saved->savedAt, scheduler.currentDateTime());
    EXPECT_EQ(saved->playlistID, "p1");
    // Three albums with nothing more to come need a single request, starting at 0 for 40.
    EXPECT_EQ(pageRequests(), (QList<std::pair<qint64, qint64>>{{0, 40}}));
}

TEST_F(AlbumRefreshTest, PagesFortyAtATimeToTheEndOfAPlaylist) {
    usePlaylist();
    create();
    pages().hold();
    model->prepareForShow();
    EXPECT_TRUE(model->loader()->isLoading());

    answer(albums("a", 0, 40), true);
    EXPECT_EQ(model->albums().size(), 40) << "each page shows as it arrives";
    EXPECT_FALSE(model->loader()->isLoading()) << "the first fill ends the loading state";
    EXPECT_TRUE(model->loader()->hasMore());
    answer(albums("a", 40, 40), true);
    // 40 + 40 + 15 = 95 albums come from three requests starting at 0, 40 and 80.
    answer(albums("a", 80, 15), false);

    EXPECT_EQ(pageRequests(), (QList<std::pair<qint64, qint64>>{{0, 40}, {40, 40}, {80, 40}}));
    EXPECT_EQ(model->albums().size(), 95);
    EXPECT_FALSE(model->loader()->hasMore());
    EXPECT_FALSE(model->loader()->isRefreshing());
    const auto saved = storedSnapshot();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->albums.size(), 95);
    EXPECT_EQ(saved->source, Source::dedicatedPlaylist);
}

// The last (here: only) page's merge is posted; the end of the refresh must come after it.
TEST_F(AlbumRefreshTest, ASmallPlaylistShownForTheFirstTimeIsSaved) {
    usePlaylist();
    create();
    appleMusic().ops.loadAlbums.queueResult(AlbumPage{albums("a", 0, 3), false});
    model->prepareForShow();
    runPosted();
    const auto saved = storedSnapshot();
    ASSERT_TRUE(saved);
    EXPECT_EQ(ids(saved->albums), (QStringList{"a0", "a1", "a2"}));
}

TEST_F(AlbumRefreshTest, TheLibraryIsReloadedCompleteAfterPaging) {
    create();
    pages().hold();
    model->prepareForShow();
    answer(albums("a", 0, 40), true);
    answer(albums("a", 40, 2), false);
    ASSERT_EQ(pageRequests().size(), 3);
    // After paging ends, the library is asked for again as one request for up to 10000 albums from
    // 0.
    EXPECT_EQ(pageRequests().last(), (std::pair<qint64, qint64>{0, 10000}));
    EXPECT_EQ(std::get<0>(pages().lastCall()), Source::recentlyPlayed);

    // The complete list has one album more, which paging missed.
    QList<Album> complete = albums("a", 0, 42);
    // late sits at index 5 in the complete list but is appended at the end, giving 43.
    complete.insert(5, album("late"));
    answer(complete, false);
    EXPECT_EQ(model->albums().size(), 43);
    EXPECT_EQ(model->albums().last().id, "late") << "merging only appends";
    EXPECT_EQ(storedSnapshot()->albums.size(), 43);
    EXPECT_FALSE(model->loader()->isRefreshing());
}

TEST_F(AlbumRefreshTest, AnUnchangedLibrarySkipsTheReload) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    create();
    // With a snapshot on show and an unchanged library, no page is requested at all.
    appleMusic().ops.checkLibraryUnchanged.setResult(true);
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(pages().callCount(), 0);
}

TEST_F(AlbumRefreshTest, TheCentreMovesToTheNowPlayingAlbumOnlyOnAFirstFill) {
    struct Case {
        const char* name;
        bool albumsOnShow;
        double expectedPosition;
    };
    // The position 45 expected for an empty list is the index of a45, which arrives only with the
    // second page; the first page leaves the centre at 0. A list already on show keeps 0
    // throughout.
    const Case cases[] = {{"empty list", false, 45}, {"albums on show", true, 0}};
    for (const Case& c : cases) {
        // Snapshots are cleared each round, so the empty-list case starts without one.
        snapshots.clear();
        if (c.albumsOnShow)
            storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
        create();
        appleMusic().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("group-a45"));
        pages().clearCalls();
        pages().hold();
        model->prepareForShow();
        answer(albums("a", 0, 40), true);
        EXPECT_EQ(model->position(), 0) << c.name;
        answer(albums("a", 40, 10), false);
        EXPECT_EQ(model->position(), c.expectedPosition) << c.name;
        // The complete reload does not move the centre again.
        answer(albums("a", 0, 50), false); // complete reload
        EXPECT_EQ(model->position(), c.expectedPosition) << c.name;
        pages().hold(false);
    }
}

TEST_F(AlbumRefreshTest, AlbumsTheServiceNoLongerListsGoOnlyWhenPagingFinished) {
    struct Case {
        const char* name;
        QList<Album> lastPage;
        bool lastHasMore;
        bool removed;
    };
    // An empty page that still claims more is not taken as the end, so nothing is removed and the
    // cache is not pruned.
    const Case cases[] = {
        {"paged to the end", {album("a3")}, false, true},
        {"empty page that claims more", {}, true, false},
    };
    for (const Case& c : cases) {
        usePlaylist();
        QList<Album> onShow = albums("a", 0, 4);
        onShow.insert(1, album("gone"));
        onShow.insert(2, album("s", K::spotify)); // left for the next purge
        storeSnapshot(Source::dedicatedPlaylist, onShow, K::appleMusic, "p1");
        create();
        ASSERT_EQ(model->albums().size(), 5) << c.name;
        appleMusic().ops.pruneTrackCache.clearCalls();
        pages().hold();
        model->prepareForShow();
        answer(albums("a", 0, 3), true);
        answer(c.lastPage, c.lastHasMore);
        EXPECT_EQ(model->albums().size(), c.removed ? 4 : 5) << c.name;
        EXPECT_EQ(ids(model->albums()).contains("gone"), !c.removed) << c.name;
        EXPECT_EQ(appleMusic().ops.pruneTrackCache.callCount(), c.removed ? 1 : 0) << c.name;
        if (c.removed) {
            // The cache is pruned to exactly the ids the service listed across all pages.
            EXPECT_EQ(std::get<0>(appleMusic().ops.pruneTrackCache.lastCall()),
                      (QSet<QString>{"a0", "a1", "a2", "a3"}));
        }
        pages().hold(false);
    }
}

// The library's complete reload may be capped below the whole library (Spotify answers at most 50
// albums and says more follow): whether paging reached the end decides then.
TEST_F(AlbumRefreshTest, TheLibraryRemovesWhatItNoLongerListsWhenPagingOrTheReloadReachedTheEnd) {
    enum class Paging { toTheEnd, failed, emptyPageClaimingMore };
    enum class Reload { capped, whole, failed };
    struct Case {
        const char* name;
        Paging paging;
        Reload reload;
        bool removed;
    };
    // Removal needs either paging to the end or a reload that says nothing more follows. A capped
    // reload (the first 50, with more to come) is enough only after complete paging, and a failed
    // reload does not undo complete paging.
    const Case cases[] = {
        {"paged to the end, a capped reload", Paging::toTheEnd, Reload::capped, true},
        {"paged to the end, a failed reload", Paging::toTheEnd, Reload::failed, true},
        {"paging failed, a whole reload", Paging::failed, Reload::whole, true},
        {"paging failed, a capped reload", Paging::failed, Reload::capped, false},
        {"an empty page claiming more, a capped reload", Paging::emptyPageClaimingMore,
         Reload::capped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 85 albums page as 40, 40 and 5; the snapshot adds gone at index 1, for 86 on show.
        const QList<Album> library = albums("a", 0, 85);
        QList<Album> onShow = library;
        onShow.insert(1, album("gone"));
        storeSnapshot(Source::recentlyPlayed, onShow);
        create();
        ASSERT_EQ(model->albums().size(), 86);
        appleMusic().ops.pruneTrackCache.clearCalls();
        pages().hold();
        model->prepareForShow();

        answer(library.mid(0, 40), true);
        switch (c.paging) {
        case Paging::toTheEnd:
            answer(library.mid(40, 40), true);
            answer(library.mid(80), false);
            break;
        case Paging::failed:
            pages().fail(MusicServiceError::sourceUnavailable("busy"));
            runPosted();
            break;
        case Paging::emptyPageClaimingMore:
            answer({}, true);
            break;
        }
        // However paging stopped, the complete reload is asked for next.
        ASSERT_EQ(pageRequests().last(), (std::pair<qint64, qint64>{0, 10000}));
        switch (c.reload) {
        case Reload::capped:
            answer(library.mid(0, 50), true);
            break;
        case Reload::whole:
            answer(library, false);
            break;
        case Reload::failed:
            pages().fail(MusicServiceError::sourceUnavailable("busy"));
            runPosted();
            break;
        }

        EXPECT_FALSE(model->loader()->isRefreshing());
        EXPECT_EQ(idsOnShow(), ids(c.removed ? library : onShow));
        EXPECT_EQ(ids(storedSnapshot()->albums), ids(c.removed ? library : onShow));
        ASSERT_EQ(appleMusic().ops.pruneTrackCache.callCount(), c.removed ? 1 : 0);
        if (c.removed) {
            const QStringList listed = ids(library);
            EXPECT_EQ(std::get<0>(appleMusic().ops.pruneTrackCache.lastCall()),
                      QSet<QString>(listed.cbegin(), listed.cend()));
        }
        pages().hold(false);
        pages().clearCalls();
    }
}

TEST_F(AlbumRefreshTest, ACancelledNowPlayingLookupReleasesTheRefresh) {
    usePlaylist();
    create();
    appleMusic().ops.fetchNowPlayingAlbumID.hold();
    model->prepareForShow();
    ASSERT_TRUE(model->loader()->isRefreshing());
    ASSERT_TRUE(model->loader()->isLoading());

    // The cancelled lookup ends the refresh before any page is asked for and also clears the
    // loading state.
    appleMusic().ops.fetchNowPlayingAlbumID.fail(CancelledError());
    runPosted();
    EXPECT_FALSE(model->loader()->isRefreshing());
    EXPECT_FALSE(model->loader()->isLoading());
    EXPECT_EQ(pages().callCount(), 0);

    appleMusic().ops.fetchNowPlayingAlbumID.hold(false);
    // With the lookup no longer held, the next show refreshes and makes its first page request.
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(pages().callCount(), 1) << "the next show of the same generation refreshes";
}

TEST_F(AlbumRefreshTest, AFailedPageShowsItsErrorAndEndsPaging) {
    usePlaylist();
    create();
    pages().hold();
    model->prepareForShow();
    answer(albums("a", 0, 40), true);
    pages().fail(MusicServiceError::sourceUnavailable("The playlist is gone."));
    runPosted();
    EXPECT_EQ(model->loader()->loadError(), "The playlist is gone.");
    EXPECT_FALSE(model->loader()->isLoading());
    EXPECT_EQ(model->albums().size(), 40) << "albums already applied stay";
    // The partial list is still saved as the snapshot.
    EXPECT_EQ(storedSnapshot()->albums.size(), 40);
    EXPECT_FALSE(model->loader()->isRefreshing());
}

TEST_F(AlbumRefreshTest, ACompleteReloadAfterPagingStoppedEarlyRemovesNothingItLists) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 50));
    create();
    pages().hold();
    model->prepareForShow();
    answer(albums("a", 0, 40), true);
    pages().fail(MusicServiceError::sourceUnavailable("busy"));
    runPosted();
    // The reload lists all 50 albums of the snapshot, so nothing on show is unlisted and all 50
    // stay.
    answer(albums("a", 0, 50), false); // the complete reload
    EXPECT_EQ(model->albums().size(), 50);
    EXPECT_EQ(storedSnapshot()->albums.size(), 50);
}

TEST_F(AlbumRefreshTest, AResetDuringARefreshDropsItsPagesAndSavesNothing) {
    usePlaylist();
    create();
    pages().hold();
    model->prepareForShow();
    answer(albums("a", 0, 40), true);
    // The reset comes while the second page request is still waiting, so its later answer is
    // dropped.
    model->resetForReload();
    answer(albums("a", 40, 40), true);
    EXPECT_TRUE(model->albums().isEmpty());
    EXPECT_FALSE(storedSnapshot());
    EXPECT_FALSE(model->loader()->isRefreshing()) << "the guard is released";
    EXPECT_EQ(pages().callCount(), 2) << "no further page is asked for";

    model->prepareForShow();
    EXPECT_EQ(pages().callCount(), 3) << "the next show refreshes afresh";
    answer(albums("b", 0, 2), false);
    EXPECT_EQ(idsOnShow(), (QStringList{"b0", "b1"}));
}

TEST_F(AlbumRefreshTest, AResetDuringTheCompleteReloadDropsItsAlbums) {
    create();
    pages().hold();
    model->prepareForShow();
    answer(albums("a", 0, 2), false);
    // Two albums with nothing more to come end paging at once, leaving only the complete reload
    // waiting.
    ASSERT_EQ(pages().waitingCount(), 1); // the complete reload
    model->resetForReload();
    answer(albums("a", 0, 5), false);
    EXPECT_TRUE(model->albums().isEmpty());
    EXPECT_FALSE(model->loader()->isRefreshing());
}

TEST_F(AlbumRefreshTest, ASecondShowDuringARefreshStartsNoSecondRefresh) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    create();
    pages().hold();
    model->prepareForShow();
    model->prepareForShow();
    EXPECT_EQ(pages().callCount(), 1);
    // The second show repeats prewarming and the centre album's track load, but joins the refresh
    // already running.
    EXPECT_EQ(appleMusic().ops.prewarm.callCount(), 2);
    EXPECT_EQ(appleMusic().ops.loadTracks.callCount(), 2) << "the centre album's tracks";
}

} // namespace
