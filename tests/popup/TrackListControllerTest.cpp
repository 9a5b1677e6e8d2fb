/*
 * Tests TrackListController through the fixture's popup view model, driving a virtual scheduler
 * and fake music services whose operations can be held and resolved later, queued to fail, or
 * given a fixed result. Each test puts albums on show, opens the track list of the centre album,
 * advances virtual time and then checks the list state, panel calls, sounds, signals and service
 * call counts. The timings they pin down are these: the forced track load starts at once, the
 * current-track lookup follows 350ms after opening, and the tracks appear 50ms after that lookup
 * answers. Canvas video URLs are looked up only for the spotify kind, and they are kept per album
 * once a non-empty answer arrives.
 */
#include "PopupViewModelFixture.h"
#include "model/ArtworkStore.h"
#include "model/MusicServiceError.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Builds `count` tracks with ids "t0", "t1", ... and default fields, so tests can compare lists by
// id; for example, 3 gives t0, t1, t2.
QList<AlbumTrack> tracks(int count) {
    QList<AlbumTrack> result(count);
    for (int i = 0; i < count; ++i)
        result[i].id = QStringLiteral("t%1").arg(i);
    return result;
}

// Returns the track ids in list order, or an empty list when the list is closed, so a closed list
// and an open empty one look the same here.
QStringList trackIDs(const std::optional<TrackListState>& state) {
    QStringList ids;
    if (state)
        for (const AlbumTrack& track : state->tracks)
            ids.append(track.id);
    return ids;
}

// Fixture that shows albums of one service kind and lets the test move the pointer by assigning
// `mouse`.
class TrackListControllerTest : public PopupViewModelFixture {
protected:
    // Ten albums a0 ... a9 of `kind` on show, centre a0.
    void showAlbums(K kind = K::appleMusic, QList<Album> list = {}) {
        // The kind and the stored snapshot are set before create(), because the model is built
        // from them; calling this again rebuilds the model for the next table row.
        settings.setMusicServiceKind(kind);
        if (list.isEmpty())
            list = albums("a", 0, 10, kind);
        storeSnapshot(Source::recentlyPlayed, list, kind);
        create();
        // The hover gate reads the pointer through this locator, so later assignments to `mouse`
        // take effect without real input.
        model->trackList()->setMouseLocator([this] { return mouse; });
    }
    // The fake service of whichever kind the settings hold, so openWith works for both kinds.
    FakeMusicService& current() { return service(settings.musicServiceKind()); }
    // Opens the tracklist of the centre album with `count` tracks and waits until they show.
    void openWith(int count) {
        // The result must be set before opening; 400ms covers the 350ms wait for the current-track
        // lookup plus the 50ms before the tracks show, since an unheld lookup answers at once.
        current().ops.forceLoadTracks.setResult(tracks(count));
        model->trackList()->openTrackList();
        scheduler.advance(400ms);
        // A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_EQ(model->trackList()->state()->tracks.size(), count);
    }
    // Valid only while the list is open, because it dereferences the state.
    qint64 selected() const { return model->trackList()->state()->selectedIndex; }

    // Keyboard moves in these tests happen with the pointer here, which the hover tests measure
    // distances from.
    QPointF mouse{100, 100};
};

// An album that carries its own trackID opens a one-track list at once, with disc 1, no load call
// and no animation.
TEST_F(TrackListControllerTest, AnAlbumForOneTrackOpensAtOnce) {
    Album single = album("g1");
    single.trackID = "t7";
    showAlbums(K::appleMusic, {single});
    model->trackList()->openTrackList();

    ASSERT_TRUE(model->trackList()->state());
    EXPECT_EQ(trackIDs(model->trackList()->state()), QStringList{"t7"});
    EXPECT_EQ(model->trackList()->state()->tracks[0].discNumber, 1);
    EXPECT_TRUE(model->trackList()->trackListIsSingleTrack());
    EXPECT_FALSE(model->trackList()->trackListAnimating());
    // The frame call carries true for this single-track album and false for the ten-album list in
    // the next test.
    EXPECT_EQ(panel.calls, QStringList{"applyTrackListFrame(true)"});
    EXPECT_EQ(appleMusic().ops.forceLoadTracks.callCount(), 0);
    EXPECT_FALSE(model->trackList()->trackListVideoURL());
}

// The name reads as times after opening: tracks arrive at 0.1s, the current-track lookup waits
// until 0.35s, and the rows show 0.05s after it answers.
TEST_F(TrackListControllerTest, TracksLoadedAt0_1sShowAt0_35sPlus0_05s) {
    showAlbums();
    model->motion()->scroll({true, ScrollPhase::began, {}, -36, 0}); // a fifth of a card
    ASSERT_NE(model->position(), 0);
    // Both operations are held so the test chooses when each answers.
    appleMusic().ops.forceLoadTracks.hold();
    appleMusic().ops.fetchCurrentTrackID.hold();
    model->trackList()->openTrackList();

    EXPECT_EQ(model->position(), 0) << "motion stops on a whole card";
    EXPECT_FALSE(model->motion()->isScrolling());
    EXPECT_TRUE(model->trackList()->trackListAnimating());
    // Artwork publishing stays suspended while the list is open and resumes on close, as checked
    // at the end.
    EXPECT_TRUE(model->artworkStore()->suspendPublishing());
    EXPECT_EQ(panel.calls, QStringList{"applyTrackListFrame(false)"});
    ASSERT_TRUE(model->trackList()->state());
    EXPECT_EQ(model->trackList()->state()->album.id, "a0");
    EXPECT_TRUE(model->trackList()->state()->tracks.isEmpty());
    // The second argument of the load call is its force flag.
    EXPECT_TRUE(std::get<1>(appleMusic().ops.forceLoadTracks.lastCall())) << "forced";

    model->trackList()->openTrackList(); // while loading: nothing
    EXPECT_EQ(appleMusic().ops.forceLoadTracks.callCount(), 1);

    // The load answers at 100ms, but the lookup still waits for 350ms after opening: nothing at
    // 349ms (100 + 249), one waiting call at 350ms.
    scheduler.advance(100ms);
    appleMusic().ops.forceLoadTracks.resolve(tracks(3));
    scheduler.advance(249ms);
    EXPECT_EQ(appleMusic().ops.fetchCurrentTrackID.callCount(), 0);
    scheduler.advance(1ms);
    ASSERT_EQ(appleMusic().ops.fetchCurrentTrackID.waitingCount(), 1);
    EXPECT_TRUE(model->trackList()->trackListAnimating());
    appleMusic().ops.fetchCurrentTrackID.resolve(std::nullopt);
    // The animation ends as soon as the lookup answers, while the tracks are still held back.
    EXPECT_FALSE(model->trackList()->trackListAnimating());
    EXPECT_TRUE(model->trackList()->state()->tracks.isEmpty());
    // The tracks show exactly 50ms after the lookup answer: still empty at 49ms, filled at 50ms.
    scheduler.advance(49ms);
    EXPECT_TRUE(model->trackList()->state()->tracks.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(trackIDs(model->trackList()->state()), (QStringList{"t0", "t1", "t2"}));

    // Closing clears the state and the animation and resumes artwork publishing.
    model->trackList()->closeTrackList();
    EXPECT_FALSE(model->trackList()->state());
    EXPECT_FALSE(model->trackList()->trackListAnimating());
    EXPECT_FALSE(model->artworkStore()->suspendPublishing());
}

// A playing track that belongs to the album is marked and selected; any other track, or none,
// leaves nothing marked and the selection on row 0.
TEST_F(TrackListControllerTest, ThePlayingTrackIsMarkedAndSelected) {
    struct Row {
        const char* name;
        std::optional<QString> playing;
        std::optional<QString> marked;
        qint64 selected;
    };
    const Row rows[] = {
        {"the fourth track plays", "t3", "t3", 3},
        {"a track of another album plays", "x9", std::nullopt, 0},
        {"nothing plays", std::nullopt, std::nullopt, 0},
    };
    for (const Row& row : rows) {
        showAlbums();
        // The lookup answer is set before opening so that the call made at 350ms returns this
        // row's value.
        appleMusic().ops.fetchCurrentTrackID.setResult(row.playing);
        openWith(5);
        EXPECT_EQ(model->trackList()->state()->playingTrackID, row.marked) << row.name;
        EXPECT_EQ(selected(), row.selected) << row.name;
    }
}

// Both a failed load and a load with no queued failure end with an open, empty, still list, and
// neither sets the loader's error.
TEST_F(TrackListControllerTest, AFailedOrEmptyLoadLeavesTheListOpenAndEmpty) {
    for (bool fails : {true, false}) {
        showAlbums();
        if (fails)
            appleMusic().ops.forceLoadTracks.queueFailure(
                MusicServiceError::sourceUnavailable("gone"));
        model->trackList()->openTrackList();
        // One second passes every wait in the open sequence.
        scheduler.advance(1s);
        ASSERT_TRUE(model->trackList()->state());
        EXPECT_TRUE(model->trackList()->state()->tracks.isEmpty());
        EXPECT_FALSE(model->trackList()->trackListAnimating());
        EXPECT_FALSE(model->loader()->loadError()) << "nothing is reported";
    }
}

// Each row closes the list for a0, moves to a1 and reopens, then checks that a0's three tracks
// never reach a1's list.
TEST_F(TrackListControllerTest, ResultsArrivingAfterCloseAreDropped) {
    struct Row {
        const char* name;
        Milliseconds closeAt;
    };
    // Before the tracks arrive, during the turn-over wait, and before they appear.
    const Row rows[] = {{"loading", 50ms}, {"turning over", 200ms}, {"appearing", 380ms}};
    for (const Row& row : rows) {
        showAlbums();
        appleMusic().ops.forceLoadTracks.hold();
        model->trackList()->openTrackList();
        // Here the held a0 load is answered only after the list has reopened for a1, while a1's
        // own load is still waiting.
        if (row.closeAt < 100ms) {
            scheduler.advance(row.closeAt);
            model->trackList()->closeTrackList();
            model->motion()->step(1);
            model->trackList()->openTrackList(); // another album's list
            appleMusic().ops.forceLoadTracks.resolve(tracks(3));
        } else {
            scheduler.advance(100ms);
            appleMusic().ops.forceLoadTracks.resolve(tracks(3));
            scheduler.advance(row.closeAt - 100ms);
            model->trackList()->closeTrackList();
            model->motion()->step(1);
            model->trackList()->openTrackList();
        }
        scheduler.advance(1s);
        ASSERT_TRUE(model->trackList()->state()) << row.name;
        EXPECT_EQ(model->trackList()->state()->album.id, "a1") << row.name;
        // a1's load stays held, so its list can be empty; the point is that it is not a0's t0, t1,
        // t2.
        EXPECT_NE(trackIDs(model->trackList()->state()), (QStringList{"t0", "t1", "t2"}))
            << row.name;
        // Answers every load still held with an empty list, so no waiting call carries over into
        // the next row.
        while (appleMusic().ops.forceLoadTracks.waitingCount() > 0)
            appleMusic().ops.forceLoadTracks.resolve({});
    }
}

// With four tracks, row 0 minus 1 wraps to 3 and row 3 plus 1 wraps to 0; each of the three
// keyboard moves plays one tick.
TEST_F(TrackListControllerTest, TheSelectionWrapsWithATick) {
    showAlbums();
    openWith(4);
    // Sounds from opening are dropped so only the moves are counted.
    soundPlayer.played.clear();
    model->trackList()->moveTrackSelection(-1);
    EXPECT_EQ(selected(), 3);
    model->trackList()->moveTrackSelection(1);
    EXPECT_EQ(selected(), 0);
    model->trackList()->moveTrackSelection(1);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(soundPlayer.kinds(), QList<SoundKind>(3, SoundKind::tick));
}

// After a keyboard move, hovering is held for one second unless the pointer moves 2 points or more
// from where the move happened.
TEST_F(TrackListControllerTest, HoverWaitsASecondAfterTheKeyboardUnlessTheMouseMoves) {
    showAlbums();
    openWith(5);
    model->trackList()->moveTrackSelection(1); // mouse at (100, 100)
    scheduler.advance(500ms);
    // Here the pointer is 1 point off on each axis, under 2, so at 500ms the hover is refused.
    mouse = {101, 101};
    EXPECT_FALSE(model->trackList()->hoverTrack(3));
    EXPECT_EQ(selected(), 1);
    scheduler.advance(500ms);
    EXPECT_TRUE(model->trackList()->hoverTrack(3));
    EXPECT_EQ(selected(), 3);
    // The hover at 1000ms selected from (101, 101); the same position cannot select again.
    EXPECT_FALSE(model->trackList()->hoverTrack(4)) << "the same mouse position selects once";

    // The move takes the selection from row 3 to row 4 with the pointer at (101, 101); then a
    // 2-point move down lifts the hold at once.
    model->trackList()->moveTrackSelection(1);
    mouse = {101, 103};
    EXPECT_TRUE(model->trackList()->hoverTrack(2)) << "moved 2 points: the hold ends at once";
    EXPECT_EQ(selected(), 2);
    // Row 9 is outside the five loaded rows, so the hover is refused.
    EXPECT_FALSE(model->trackList()->hoverTrack(9)) << "outside the list";
    soundPlayer.played.clear();
    // A fresh, distant pointer position avoids both holds, leaving only the already-selected rule
    // and the silence of hovers to check.
    mouse = {200, 200};
    EXPECT_FALSE(model->trackList()->hoverTrack(2)) << "already selected";
    EXPECT_TRUE(model->trackList()->hoverTrack(0));
    EXPECT_TRUE(soundPlayer.played.isEmpty()) << "hovering plays no tick";
}

// Playing a track uses the playback guard shared with album play: while a play is in flight a
// second one is ignored, and a failed play is retried with the same track.
TEST_F(TrackListControllerTest, PlayingATrackSharesTheGuardWithTheAlbumPlay) {
    showAlbums();
    openWith(3);
    soundPlayer.played.clear();
    panel.calls.clear();
    // The first playTrack call fails, so the retry is visible after the 800ms check.
    appleMusic().ops.playTrack.queueFailure(MusicServiceError::playbackFailed("nope"));
    model->trackList()->moveTrackSelection(1);
    model->trackList()->playSelectedTrack();
    EXPECT_TRUE(model->playback()->playInFlight());
    EXPECT_EQ(panel.calls, QStringList{"dismissAfterPlay"});
    ASSERT_EQ(appleMusic().ops.playTrack.callCount(), 1);
    EXPECT_EQ(std::get<0>(appleMusic().ops.playTrack.lastCall()).id, "a0");
    EXPECT_EQ(std::get<1>(appleMusic().ops.playTrack.lastCall()).id, "t1");

    // Row 2 is never played: the retry below still names t1.
    model->trackList()->playTrack(2); // while the first is retried: nothing
    model->playback()->confirm();
    EXPECT_EQ(soundPlayer.kinds(), (QList<SoundKind>{SoundKind::tick, SoundKind::confirm}));
    scheduler.advance(800ms);
    EXPECT_EQ(appleMusic().ops.checkAlbumPlaying.callCount(), 1);
    EXPECT_EQ(appleMusic().ops.playTrack.callCount(), 2);
    EXPECT_EQ(std::get<1>(appleMusic().ops.playTrack.lastCall()).id, "t1");
    EXPECT_EQ(appleMusic().ops.playAlbum.callCount(), 0);
    EXPECT_FALSE(model->playback()->playInFlight());
}

// An empty canvas answer is not kept, so the second prefetch asks again (two calls); a non-empty
// answer is kept, so two more prefetches make only one call (three).
TEST_F(TrackListControllerTest, CanvasVideosWithSpotifyArePrefetchedPerAlbum) {
    showAlbums(K::spotify);
    const Album centre = *model->currentAlbum();
    spotify().ops.loadTracks.setResult(tracks(3));
    spotify().ops.loadCanvasURLs.queueResult({}); // an empty answer is not kept
    model->trackList()->prefetchCanvas(centre);
    model->trackList()->prefetchCanvas(centre);
    EXPECT_EQ(spotify().ops.loadCanvasURLs.callCount(), 2);
    spotify().ops.loadCanvasURLs.setResult(
        {{"t0", QUrl("https://v/0")}, {"t2", QUrl("https://v/2")}});
    model->trackList()->prefetchCanvas(centre);
    model->trackList()->prefetchCanvas(centre);
    EXPECT_EQ(spotify().ops.loadCanvasURLs.callCount(), 3);
    // The lookup is given the album's track ids from loadTracks, in order.
    EXPECT_EQ(std::get<1>(spotify().ops.loadCanvasURLs.lastCall()),
              (QStringList{"t0", "t1", "t2"}));

    // Opening finds the kept URLs, so no new lookup is made, and the video follows the selection:
    // t0 has one, t1 none, t2 one.
    openWith(3);
    EXPECT_EQ(spotify().ops.loadCanvasURLs.callCount(), 3) << "taken from the prefetch";
    EXPECT_EQ(model->trackList()->trackListVideoURL(), QUrl("https://v/0"));
    model->trackList()->moveTrackSelection(1);
    EXPECT_FALSE(model->trackList()->trackListVideoURL());
    model->trackList()->moveTrackSelection(1);
    EXPECT_EQ(model->trackList()->trackListVideoURL(), QUrl("https://v/2"));
    model->trackList()->closeTrackList();
    EXPECT_FALSE(model->trackList()->trackListVideoURL());
}

// With nothing prefetched, opening looks the URLs up for the loaded ids; an answer that arrives
// after the list closed is dropped.
TEST_F(TrackListControllerTest, CanvasLookedUpWhenNotPrefetchedAndDroppedAfterClose) {
    for (bool closeFirst : {false, true}) {
        showAlbums(K::spotify);
        spotify().ops.loadCanvasURLs.hold();
        openWith(2);
        ASSERT_EQ(spotify().ops.loadCanvasURLs.waitingCount(), 1);
        EXPECT_EQ(std::get<1>(spotify().ops.loadCanvasURLs.lastCall()), (QStringList{"t0", "t1"}));
        if (closeFirst)
            model->trackList()->closeTrackList();
        spotify().ops.loadCanvasURLs.resolve({{"t0", QUrl("https://v/0")}});
        EXPECT_EQ(model->trackList()->trackListVideoURL(),
                  closeFirst ? std::nullopt : std::optional(QUrl("https://v/0")));
    }
}

// For the appleMusic kind, prefetching does not even load tracks and nothing is kept.
TEST_F(TrackListControllerTest, NoCanvasWithTheMusicApp) {
    showAlbums(K::appleMusic);
    model->trackList()->prefetchCanvas(*model->currentAlbum());
    EXPECT_EQ(appleMusic().ops.loadTracks.callCount(), 0);
    openWith(2);
    EXPECT_FALSE(model->trackList()->trackListVideoURL());
    EXPECT_TRUE(model->trackList()->prefetchedCanvasURLs().isEmpty());
}

// Plain fixture for the background work that follows a fill.
class BackgroundWarmUpTest : public PopupViewModelFixture {};

// After a fill whose now-playing album is a2, a non-forced loadTracks for a2 starts exactly 350ms
// later: none at 349ms, one at 350ms.
TEST_F(BackgroundWarmUpTest, TheCentreAlbumsTracksAreFetchedAMomentAfterAFill) {
    create();
    appleMusic().ops.loadAlbums.queueResult(AlbumPage{albums("a", 0, 3), false});
    appleMusic().ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("a2"));
    model->prepareForShow();
    // Runs the posted work so the fill completes; the track load must still wait.
    runPosted();
    EXPECT_EQ(appleMusic().ops.loadTracks.callCount(), 0);
    scheduler.advance(349ms);
    EXPECT_EQ(appleMusic().ops.loadTracks.callCount(), 0);
    scheduler.advance(1ms);
    ASSERT_EQ(appleMusic().ops.loadTracks.callCount(), 1);
    EXPECT_EQ(std::get<0>(appleMusic().ops.loadTracks.lastCall()).id, "a2");
}

// For each kind a fresh model prefetches for album "x"; only spotify calls the lookup and keeps
// the answer under the album id.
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
        // The second prefetch is served from the kept map, so the call count stays 1.
        EXPECT_EQ(service(kind).ops.loadCanvasURLs.callCount(), 1) << "kept per album";
    }
}

// Each signal fires only when its own value changes: opening fires isOpenChanged once,
// stateChanged twice and the animation signal twice.
TEST_F(TrackListControllerTest, EachValueAnnouncesOnlyItsOwnRealChanges) {
    showAlbums();
    TrackListController& list = *model->trackList();
    QSignalSpy opened(&list, &TrackListController::isOpenChanged);
    QSignalSpy states(&list, &TrackListController::stateChanged);
    QSignalSpy animating(&list, &TrackListController::trackListAnimatingChanged);
    openWith(3);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(states.count(), 2) << "open empty, then with its tracks";
    EXPECT_EQ(animating.count(), 2) << "on while the tracks load, then off";

    // Reopening an open list changes nothing; the selection move emits only stateChanged.
    list.openTrackList(); // open already
    list.moveTrackSelection(1);
    EXPECT_EQ(opened.count(), 1) << "a new selection does not reopen the list";
    EXPECT_EQ(states.count(), 3);
    // Only the first close emits; the animation was already off, so its count stays 2.
    list.closeTrackList();
    list.closeTrackList();
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(states.count(), 4);
    EXPECT_EQ(animating.count(), 2);
}

} // namespace
