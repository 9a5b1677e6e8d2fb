/*
 * Tests the liked-songs path on Spotify: the first page, merging with a stored snapshot, a failed
 * login check, paging further near the list's end, dropping a page that answers after a reset, and
 * paging alongside a playlist refresh. The constructor sets the service kind and source before
 * create(), so the view model is built with them. showFirstPage queues the first page and an
 * optional now-playing id, then calls prepareForShow and runs posted work. The fake page operation
 * can queue, hold and resolve answers, which lets tests interleave page answers with model calls.
 */
#include "PopupViewModelFixture.h"
#include "model/MusicServiceError.h"

using namespace std::chrono_literals;

namespace {

class LikedSongsTest : public PopupViewModelFixture {
protected:
    LikedSongsTest() {
        settings.setMusicServiceKind(K::spotify);
        settings.setShowOnOpen(Source::likedSongs);
    }
    // Every page request goes through this fake; pageRequests reads its two counts, {0, 40} for
    // the first page and {40, 40} for the next.
    FakeOperation<AlbumPage, ShowOnOpenSource, std::optional<QString>, qint64, qint64>& pages() {
        return spotify().ops.loadAlbums;
    }
    // Albums get the ids "s<from>" onwards, so s<n> sits at index n in a first page that starts at
    // 0.
    static QList<Album> liked(int from, int count) { return albums("s", from, count, K::spotify); }

    // Shows the panel over an empty list; the first page holds `count` albums and the album at
    // `nowPlaying` is playing.
    void showFirstPage(int count, bool hasMore, std::optional<int> nowPlaying = std::nullopt) {
        create();
        if (nowPlaying)
            spotify().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("s%1").arg(*nowPlaying));
        pages().queueResult(AlbumPage{liked(0, count), hasMore});
        model->prepareForShow();
        runPosted();
    }
};

TEST_F(LikedSongsTest, TheFirstPageFillsTheListSavesItAndCentresTheNowPlayingAlbum) {
    Album single = album("t1", K::spotify);
    single.trackID = QStringLiteral("t1");
    single.groupingKey = QStringLiteral("album-of-t1");
    create();
    spotify().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("album-of-t1"));
    // The list reads s0 s1 s2 t1 s3 s4, so the single track sits at index 3.
    pages().queueResult(AlbumPage{liked(0, 3) << single << liked(3, 2), true});
    model->prepareForShow();
    runPosted();

    EXPECT_EQ(spotify().callLog().mid(0, 3),
              (QStringList{"prewarm", "ensureAuthorized", "loadAlbums"}));
    EXPECT_EQ(pageRequests(K::spotify), (QList<std::pair<qint64, qint64>>{{0, 40}}));
    EXPECT_EQ(model->albums().size(), 6);
    EXPECT_EQ(model->position(), 3) << "found by the grouping key of a single track";
    EXPECT_TRUE(model->loader()->hasMore());
    EXPECT_FALSE(model->loader()->isLoading());
    const auto saved = storedSnapshot(K::spotify);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->source, Source::likedSongs);
    EXPECT_EQ(saved->albums.size(), 6);
}

TEST_F(LikedSongsTest, WithAlbumsOnShowOnlyNewAlbumsAreAddedAndTheCentreStays) {
    // The snapshot shows s0 to s2 and the page brings s1 to s4, so only s3 and s4 are appended.
    // The centre stays at 0 even though s4 is playing.
    storeSnapshot(Source::likedSongs, liked(0, 3), K::spotify);
    create();
    spotify().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("s4"));
    pages().queueResult(AlbumPage{liked(1, 4), false});
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(idsOnShow(), (QStringList{"s0", "s1", "s2", "s3", "s4"}));
    EXPECT_EQ(model->position(), 0);
    EXPECT_FALSE(model->loader()->hasMore());
}

TEST_F(LikedSongsTest, AFailedLogInCheckShowsTheSpotifyMessage) {
    create();
    // When the login check fails, no page is ever asked for.
    spotify().ops.ensureAuthorized.queueFailure(MusicServiceError::spotifyNotAuthorized());
    model->prepareForShow();
    runPosted();
    EXPECT_EQ(model->loader()->loadError(),
              "Murrelow needs you to log in to Spotify again to show your albums.");
    EXPECT_TRUE(model->albums().isEmpty());
    EXPECT_FALSE(model->loader()->isLoading());
    EXPECT_EQ(pages().callCount(), 0);
}

TEST_F(LikedSongsTest, AnEmptyFirstPageStillSavesASnapshot) {
    showFirstPage(0, false);
    const auto saved = storedSnapshot(K::spotify);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->albums.isEmpty());
    EXPECT_EQ(model->position(), 0);
    EXPECT_FALSE(model->loader()->isLoading());
}

// With a first page of 40, a further page loads only when the centre is 33 or more and the service
// has more; 32 loads nothing. Calling twice while the page is held checks that only one request
// goes out. mid(1) skips the first page's request.
TEST_F(LikedSongsTest, FurtherPagesLoadOnlyNearTheEndOfTheList) {
    struct Case {
        int centre;
        bool hasMore;
        bool loads;
    };
    const Case cases[] = {
        {32, true, false}, {33, true, true}, {39, true, true}, {39, false, false}};
    for (const Case& c : cases) {
        // Each case builds a fresh model, so the calls and saved snapshots of the last case are
        // cleared first.
        pages().clearCalls();
        snapshots.clear();
        showFirstPage(40, c.hasMore, c.centre);
        ASSERT_EQ(model->currentIndex(), c.centre);
        pages().hold();
        model->loader()->loadMoreIfNeeded();
        model->loader()->loadMoreIfNeeded();
        const auto requests = pageRequests(K::spotify).mid(1);
        EXPECT_EQ(requests.size(), c.loads ? 1 : 0) << "centre " << c.centre;
        if (c.loads) {
            EXPECT_EQ(requests[0], (std::pair<qint64, qint64>{40, 40}));
            EXPECT_TRUE(model->loader()->isPaging());
            // s38 to s47 repeat s38 and s39, so eight are new and the list grows from 40 to 48.
            pages().resolve(AlbumPage{liked(38, 10), false}); // repeats two
            EXPECT_EQ(model->albums().size(), 48);
            EXPECT_EQ(model->currentAlbum()->id, QStringLiteral("s%1").arg(c.centre));
            EXPECT_FALSE(model->loader()->isPaging());
            EXPECT_FALSE(model->loader()->hasMore());
            EXPECT_EQ(storedSnapshot(K::spotify)->albums.size(), 48);
        }
        // Stops holding pages so the next case's first page answers at once.
        pages().hold(false);
    }
}

TEST_F(LikedSongsTest, AFailedFurtherPageOnlyEndsPaging) {
    showFirstPage(40, true, 35);
    // The queued failure answers the further page as soon as it is asked for: paging ends, no
    // error is shown and hasMore stays true.
    pages().queueFailure(MusicServiceError::sourceUnavailable("offline"));
    model->loader()->loadMoreIfNeeded();
    EXPECT_FALSE(model->loader()->isPaging());
    EXPECT_FALSE(model->loader()->loadError());
    EXPECT_TRUE(model->loader()->hasMore());
    EXPECT_EQ(model->albums().size(), 40);
}

TEST_F(LikedSongsTest, AFurtherPageAskedForBeforeAResetIsDropped) {
    showFirstPage(40, true, 35);
    pages().hold();
    model->loader()->loadMoreIfNeeded();
    // The reset comes while the page is held, so its later answer must not add albums to the
    // emptied list.
    model->resetForReload();
    EXPECT_FALSE(model->loader()->isPaging());
    pages().resolve(AlbumPage{liked(40, 5), false});
    EXPECT_TRUE(model->albums().isEmpty());
    EXPECT_FALSE(model->loader()->isPaging());
}

// Kept as the offset rule has it: a further page asks from the number of albums on show, also
// while a refresh still pages, whose later pages then add only what is not on show.
TEST_F(LikedSongsTest, APlaylistRefreshStillPagingLetsFurtherPagesLoadAlongside) {
    // The playlist refresh answers its first page while a second one is still due. The further
    // page is asked from the 40 albums on show, so the refresh's second page fills 40 to 80. The
    // further page then adds nothing and ends paging, and the refresh's last page adds s80 to make
    // 81.
    settings.setShowOnOpen(Source::dedicatedPlaylist);
    create();
    spotify().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("s35"));
    pages().hold();
    model->prepareForShow();
    pages().resolve(AlbumPage{liked(0, 40), true});
    runPosted();
    ASSERT_EQ(model->currentIndex(), 35);
    model->loader()->loadMoreIfNeeded();
    EXPECT_EQ(pageRequests(K::spotify).last(), (std::pair<qint64, qint64>{40, 40}));
    pages().resolve(AlbumPage{liked(40, 40), true}); // the refresh's second page
    runPosted();
    pages().resolve(AlbumPage{liked(40, 40), true}); // the further page: nothing new
    EXPECT_EQ(model->albums().size(), 80);
    EXPECT_FALSE(model->loader()->isPaging());
    pages().resolve(AlbumPage{liked(80, 1), false});
    runPosted();
    EXPECT_EQ(model->albums().size(), 81);
}

} // namespace
