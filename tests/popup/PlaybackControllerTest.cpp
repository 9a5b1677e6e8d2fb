/*
 * Tests how confirm plays the centre album: one sound and one request however often it is pressed,
 * a 160ms fade before the service is asked, the check and retry path behind a guard that is always
 * released, the service in use at each call, and signals only on real changes. SetUp stores five
 * albums a0 to a4 and builds the model over them.
 */
#include "PopupViewModelFixture.h"
#include "model/MusicServiceError.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

class PlaybackControllerTest : public PopupViewModelFixture {
protected:
    void SetUp() override {
        storeSnapshot(Source::recentlyPlayed, albums("a", 0, 5));
        create();
    }
    FakeOperation<void, Album>& plays(K kind = K::appleMusic) {
        return service(kind).ops.playAlbum;
    }
};

TEST_F(PlaybackControllerTest, ADoublePressStartsOneRequestWithOneSound) {
    // Moves the centre to a2; the sounds are cleared so only the confirm sound is counted.
    model->motion()->step(2);
    soundPlayer.played.clear();
    model->playback()->confirm();
    // The second press comes while the first confirm still runs and starts nothing.
    model->playback()->confirm();
    EXPECT_TRUE(model->playback()->confirming());
    EXPECT_TRUE(model->playback()->playInFlight());
    EXPECT_EQ(soundPlayer.kinds(), QList<SoundKind>{SoundKind::confirm});

    scheduler.advance(160ms);
    scheduler.advance(1s);
    ASSERT_EQ(plays().callCount(), 1);
    EXPECT_EQ(std::get<0>(plays().lastCall()).id, "a2");
    EXPECT_FALSE(model->playback()->playInFlight());
    EXPECT_EQ(soundPlayer.kinds(), QList<SoundKind>{SoundKind::confirm});
}

TEST_F(PlaybackControllerTest, AConfirmWhileTheFlowRestsBetweenTwoCardsPlaysTheNearerCard) {
    const struct {
        double position;
        QString played;
    } cases[] = {
        {2.4, "a2"}, {2.6, "a3"}, {2.5, "a3"}, {-0.4, "a0"}, {-0.5, "a4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // A touchpad gesture that began and holds still: no snap is pending. Its first event
        // moves a card per 180 points.
        const double points = (model->position() - c.position) * 180;
        model->motion()->scroll({true, ScrollPhase::began, {}, points, 0});
        ASSERT_NEAR(model->position(), c.position, 1e-9);
        const qsizetype before = plays().callCount();
        model->playback()->confirm();
        scheduler.advance(1s);
        ASSERT_EQ(plays().callCount(), before + 1);
        EXPECT_EQ(std::get<0>(plays().lastCall()).id, c.played);
    }
}

TEST_F(PlaybackControllerTest, ThePanelFadesBeforeTheServiceIsAsked) {
    plays().hold();
    model->playback()->confirm();
    // Nothing happens before 160ms; one more millisecond starts the fade and the play together.
    scheduler.advance(159ms);
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_EQ(plays().callCount(), 0);
    EXPECT_TRUE(model->playback()->confirming());

    scheduler.advance(1ms);
    EXPECT_EQ(panel.calls, QStringList{"fadeOut"});
    EXPECT_FALSE(model->playback()->confirming());
    EXPECT_EQ(plays().waitingCount(), 1) << "a slow service does not keep the panel up";
    EXPECT_TRUE(model->playback()->playInFlight());
    plays().resolve();
    EXPECT_FALSE(model->playback()->playInFlight());
}

TEST_F(PlaybackControllerTest, AFailedPlayIsCheckedAndRetriedOnceAndAlwaysReleased) {
    struct Row {
        const char* name;
        QList<bool> attemptsFail;
        bool playingAnyway;
        int attempts;
        int checks;
    };
    const Row rows[] = {
        {"plays", {false}, false, 1, 0},
        {"fails but plays anyway", {true}, true, 1, 1},
        {"fails, then plays", {true, false}, false, 2, 1},
        {"fails twice", {true, true}, false, 2, 1},
    };
    for (const Row& row : rows) {
        // Each row starts from a freshly built model, and the call counts are cleared so they
        // count only this row.
        SetUp();
        plays().clearCalls();
        service(K::appleMusic).ops.checkAlbumPlaying.clearCalls();
        for (bool fails : row.attemptsFail) {
            if (fails)
                plays().queueFailure(MusicServiceError::playbackFailed("nope"));
            else
                plays().queueResult();
        }
        service(K::appleMusic).ops.checkAlbumPlaying.setResult(row.playingAnyway);

        model->playback()->confirm();
        // 959ms is one millisecond before the second attempt at 160 + 300 + 500.
        scheduler.advance(160ms + 300ms + 500ms - 1ms);
        if (row.attempts == 2) {
            EXPECT_TRUE(model->playback()->playInFlight()) << row.name;
            soundPlayer.played.clear();
            // The guard is still held during the pauses, so this confirm starts nothing.
            model->playback()->confirm(); // during the pauses: nothing, not even a sound
            EXPECT_TRUE(soundPlayer.played.isEmpty()) << row.name;
        }
        scheduler.advance(1ms);
        EXPECT_EQ(plays().callCount(), row.attempts) << row.name;
        EXPECT_EQ(service(K::appleMusic).ops.checkAlbumPlaying.callCount(), row.checks) << row.name;
        EXPECT_FALSE(model->playback()->playInFlight()) << row.name;
        EXPECT_FALSE(model->loader()->loadError()) << row.name << ": never shown";

        // Once the guard is released, a new confirm starts a play again.
        model->playback()->confirm(); // the next confirm works
        EXPECT_TRUE(model->playback()->playInFlight()) << row.name;
        scheduler.advance(1s);
        EXPECT_FALSE(model->playback()->playInFlight()) << row.name;
    }
}

TEST_F(PlaybackControllerTest, APlayHeldOpenHoldsTheGuardUntilItTimesOut) {
    plays().hold();
    model->playback()->confirm();
    scheduler.advance(1min);
    EXPECT_TRUE(model->playback()->playInFlight());
    // The service's own time limit ends the call with an error.
    plays().fail(MusicServiceError::playbackFailed("timed out"));
    // 800ms covers the 300ms check and the 500ms wait, after which the second play is held too;
    // failing it releases the guard.
    scheduler.advance(800ms);
    ASSERT_EQ(plays().waitingCount(), 1);
    plays().fail(MusicServiceError::playbackFailed("timed out"));
    EXPECT_FALSE(model->playback()->playInFlight());
}

TEST_F(PlaybackControllerTest, EachCallGoesToTheServiceInUseThen) {
    plays().queueFailure(MusicServiceError::playbackFailed("nope"));
    model->playback()->confirm();
    scheduler.advance(160ms);
    // The switch comes after the first play failed but before the check, so the check and the
    // retry go to Spotify.
    settings.setMusicServiceKind(K::spotify);
    scheduler.advance(800ms);
    EXPECT_EQ(plays(K::appleMusic).callCount(), 1);
    EXPECT_EQ(spotify().ops.checkAlbumPlaying.callCount(), 1);
    EXPECT_EQ(plays(K::spotify).callCount(), 1);
}

TEST_F(PlaybackControllerTest, NothingToConfirmWithoutAlbums) {
    // Emptying the list leaves confirm nothing to play: no sound, no fade, no request.
    model->resetForReload();
    model->playback()->confirm();
    scheduler.advance(1s);
    EXPECT_FALSE(model->playback()->playInFlight());
    EXPECT_TRUE(soundPlayer.played.isEmpty());
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_EQ(plays().callCount(), 0);
}

TEST_F(PlaybackControllerTest, ConfirmingAnnouncesOnlyRealChanges) {
    PlaybackController& playback = *model->playback();
    QSignalSpy confirming(&playback, &PlaybackController::confirmingChanged);
    // Clearing a flag that is already off emits nothing.
    playback.clearConfirming(); // off already
    EXPECT_EQ(confirming.count(), 0);
    playback.confirm();
    playback.confirm(); // runs already
    EXPECT_EQ(confirming.count(), 1);
    scheduler.advance(160ms);
    EXPECT_EQ(confirming.count(), 2) << "off once the panel fades";
    playback.clearConfirming();
    EXPECT_EQ(confirming.count(), 2);
}

} // namespace
