/*
 * Tests PreferencesController through PreferencesFixture. The fixture wires it to fake services, a
 * virtual scheduler and fake cache files, and acts itself as panel upkeep, hotkey registrar, login
 * item access and Spotify login source, logging calls by name in `log`. Setters store into
 * settings first. Some then cause side effects: a relayout on the next scheduler turn,
 * resetForReload, a playlist reload, the restart note or reaching the Spotify login. Tests advance
 * the scheduler to run deferred work and check that unchanged or out-of-range values cause
 * nothing.
 */
#include "PreferencesFixture.h"
#include "fakes/FakeMusicServiceLogin.h"

#include "model/MusicServiceError.h"
#include "model/SummonGesture.h"

#include <QSignalSpy>

namespace {

using Page = PreferencesFixture;

QList<UserPlaylist> playlistsNamed(const QString& prefix) {
    return {{prefix + "-1", prefix + " one"}, {prefix + "-2", prefix + " two"}};
}

// The first two changes each relayout once. In the second block, every value either repeats the
// stored one or is out of range, so no relayout follows. showAlbumText and inspectorEnabled are
// stored without one.
TEST_F(Page, LookAndViewSizeStoreAndThenRelayoutThePanelOnlyOnARealChange) {
    controller->setWindowMode(WindowMode::windowless);
    EXPECT_EQ(settings.windowMode(), WindowMode::windowless);
    EXPECT_TRUE(log.isEmpty()) << "the relayout runs after the handler, on the next turn";
    scheduler.advance(Milliseconds(0));
    EXPECT_EQ(log, QStringList{"relayout"});

    controller->setViewSize(ViewSize::big);
    scheduler.advance(Milliseconds(0));
    EXPECT_EQ(settings.viewSize(), ViewSize::big);
    EXPECT_EQ(log, (QStringList{"relayout", "relayout"}));

    log.clear();
    controller->setWindowMode(WindowMode::windowless);
    controller->setViewSize(ViewSize::big);
    // An out-of-range number is not stored: viewSize stays big, as checked below.
    controller->setViewSize(ViewSize(7)); // QML may pass any number
    controller->setShowAlbumText(false);
    controller->setInspectorEnabled(false);
    scheduler.advance(Milliseconds(0));
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
    EXPECT_EQ(settings.viewSize(), ViewSize::big);
    EXPECT_FALSE(settings.showAlbumText());
    EXPECT_FALSE(settings.inspectorEnabled());
}

// Each switch from Apple Music to Spotify resets once. If the source was a dedicated playlist, it
// is set back to recentlyPlayed, which resets a second time. Either way the playlists load once
// from Spotify and show after the assign delay.
TEST_F(Page, SwitchingTheServiceResetsTheSourceAndReloadsThePlaylistsFromTheNewService) {
    struct Case {
        ShowOnOpenSource before;
        ShowOnOpenSource after;
        QStringList calls;
    };
    const QList<Case> cases{
        {ShowOnOpenSource::recentlyPlayed, ShowOnOpenSource::recentlyPlayed, {"resetForReload"}},
        {ShowOnOpenSource::dedicatedPlaylist,
         ShowOnOpenSource::recentlyPlayed,
         {"resetForReload", "resetForReload"}},
    };
    for (const Case& c : cases) {
        settings.setMusicServiceKind(MusicServiceKind::appleMusic);
        settings.setShowOnOpen(c.before);
        log.clear();
        // Clearing the counted calls makes callCount cover only this case's switch.
        spotify->ops.loadPlaylists.clearCalls();
        spotify->ops.loadPlaylists.setResult(playlistsNamed("sp"));

        controller->setMusicServiceKind(MusicServiceKind::spotify);
        scheduler.advance(PlaylistChoices::playlistAssignDelay);

        EXPECT_EQ(settings.musicServiceKind(), MusicServiceKind::spotify);
        EXPECT_EQ(settings.showOnOpen(), c.after);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(spotify->ops.loadPlaylists.callCount(), 1);
        EXPECT_EQ(controller->playlistPicker()->playlists(), playlistsNamed("sp"));
    }

    // Liked songs exist only with Spotify: leaving it resets them too.
    settings.setShowOnOpen(ShowOnOpenSource::likedSongs);
    // Liked Songs is set back to recentlyPlayed when leaving Spotify.
    controller->setMusicServiceKind(MusicServiceKind::appleMusic);
    EXPECT_EQ(settings.showOnOpen(), ShowOnOpenSource::recentlyPlayed);

    log.clear();
    controller->setMusicServiceKind(MusicServiceKind::appleMusic);
    // Choosing the current service again, or a number outside the enum, resets nothing.
    controller->setMusicServiceKind(MusicServiceKind(9));
    EXPECT_TRUE(log.isEmpty());
}

// The note compares the current service with the one recorded at viewAppeared. It stays hidden
// before the first viewAppeared, and a later viewAppeared records the service chosen then.
// EXPECT_GE allows more than one signal per switch.
TEST_F(Page, TheRestartNoteShowsWhileTheServiceDiffersFromTheOneAtOpening) {
    EXPECT_FALSE(controller->restartNoteVisible()) << "not before the view came on screen";
    controller->viewAppeared();
    EXPECT_FALSE(controller->restartNoteVisible());
    QSignalSpy changes(controller.get(), &PreferencesController::restartNoteVisibleChanged);
    controller->setMusicServiceKind(MusicServiceKind::spotify);
    EXPECT_TRUE(controller->restartNoteVisible());
    controller->setMusicServiceKind(MusicServiceKind::appleMusic);
    EXPECT_FALSE(controller->restartNoteVisible());
    EXPECT_GE(changes.count(), 2);

    controller->setMusicServiceKind(MusicServiceKind::spotify);
    controller->viewAppeared(); // opening again takes the service chosen now
    EXPECT_FALSE(controller->restartNoteVisible());
}

// browseOptions is a list of maps, and the check reads each map's "text".
TEST_F(Page, BrowseOffersLikedSongsOnlyWithSpotify) {
    auto values = [this] {
        QStringList names;
        for (const QVariant& option : controller->browseOptions())
            names.append(option.toMap().value("text").toString());
        return names;
    };
    EXPECT_EQ(values(), (QStringList{"Library", "Playlist"}));
    controller->setMusicServiceKind(MusicServiceKind::spotify);
    EXPECT_EQ(values(), (QStringList{"Library", "Playlist", "Liked Songs"}));
}

// Choosing a dedicated playlist resets once and loads once. The answer is still absent after 49 ms
// and shown at 50 ms. Setting the same playlist ID twice resets only once. Going back to
// recentlyPlayed resets a third time without loading.
TEST_F(Page, ChoosingASourceResetsTheCoverFlowAndThePlaylistAlsoLoadsThePlaylists) {
    appleMusic->ops.loadPlaylists.setResult(playlistsNamed("am"));
    controller->setShowOnOpen(ShowOnOpenSource::dedicatedPlaylist);
    EXPECT_EQ(log, QStringList{"resetForReload"});
    EXPECT_EQ(appleMusic->ops.loadPlaylists.callCount(), 1);
    scheduler.advance(Milliseconds(49));
    EXPECT_TRUE(controller->playlistPicker()->playlists().isEmpty())
        << "assigned 0.05 s after the answer";
    scheduler.advance(Milliseconds(1));
    EXPECT_EQ(controller->playlistPicker()->playlists(), playlistsNamed("am"));

    controller->setDedicatedPlaylistID("am-2");
    EXPECT_EQ(settings.dedicatedPlaylistID(), "am-2");
    controller->setDedicatedPlaylistID("am-2");
    EXPECT_EQ(log, (QStringList{"resetForReload", "resetForReload"}));

    controller->setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    EXPECT_EQ(appleMusic->ops.loadPlaylists.callCount(), 1);
    EXPECT_EQ(log.size(), 3);

    // The picker coming on screen loads them again, emptying the list first.
    appleMusic->ops.loadPlaylists.hold();
    // load() empties the list at once. A failed answer then leaves it empty.
    controller->playlistPicker()->load();
    EXPECT_TRUE(controller->playlistPicker()->playlists().isEmpty());
    appleMusic->ops.loadPlaylists.fail(MusicServiceError::notAuthorized());
    scheduler.advance(PlaylistChoices::playlistAssignDelay);
    EXPECT_TRUE(controller->playlistPicker()->playlists().isEmpty())
        << "a failed load leaves the picker empty";
}

// The Apple Music answer resolves after the switch to Spotify and never replaces Spotify's list.
TEST_F(Page, ALateAnswerForThePreviousServiceNeverFillsThePicker) {
    settings.setShowOnOpen(ShowOnOpenSource::dedicatedPlaylist);
    appleMusic->ops.loadPlaylists.hold();
    controller->playlistPicker()->load(); // the Music app is slow to answer

    spotify->ops.loadPlaylists.setResult(playlistsNamed("sp"));
    controller->setMusicServiceKind(MusicServiceKind::spotify);
    scheduler.advance(PlaylistChoices::playlistAssignDelay);
    EXPECT_EQ(controller->playlistPicker()->playlists(), playlistsNamed("sp"));

    appleMusic->ops.loadPlaylists.resolve(playlistsNamed("am"));
    scheduler.advance(PlaylistChoices::playlistAssignDelay);
    EXPECT_EQ(controller->playlistPicker()->playlists(), playlistsNamed("sp"));
}

// None of these setters leaves anything in the log, even after a scheduler turn. The gesture
// options hold 10 entries, with "None" first.
TEST_F(Page, KeysAndGestureAreOnlyStored) {
    controller->setTracklistKey(60, KeyCombo::shift);
    controller->setConfirmKey(49, 0);
    controller->setSummonGesture(SummonGesture::none);
    controller->setMenuBarIconDynamic(false);
    controller->setPlaybackOrder(PlaybackOrder::shuffled);
    controller->setSpotifyUsername("abc");
    EXPECT_EQ(settings.tracklistKey(), (KeyCombo{60, KeyCombo::shift}));
    EXPECT_EQ(settings.confirmKey(), (KeyCombo{49, 0}));
    EXPECT_EQ(settings.summonGesture(), SummonGesture::none);
    EXPECT_FALSE(settings.menuBarIconDynamic());
    EXPECT_EQ(settings.playbackOrder(), PlaybackOrder::shuffled);
    EXPECT_EQ(settings.spotifyUsername(), "abc");
    scheduler.advance(Milliseconds(0));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(controller->gestureOptions().size(), 10);
    EXPECT_EQ(controller->gestureOptions().first().toMap().value("text"), "None");
}

// The controller is rebuilt so that it starts under Apple Music with a logged-in login. `logins`
// counts calls to spotifyLogin(). Viewing the page under Apple Music never reaches the login.
// Choosing Spotify reaches it once, and a later viewAppeared does not reach it again. Each change
// in the login's state gives one change signal.
TEST_F(Page, TheSpotifyLoginIsReachedOnlyWithSpotifyAndItsStateFollowed) {
    settings.setMusicServiceKind(MusicServiceKind::appleMusic);
    login.loggedIn = true;
    controller = std::make_unique<PreferencesController>(collaborators());
    QSignalSpy changes(controller->spotifyAccount(), &SpotifyAccount::spotifyLoggedInChanged);

    // Opening the page over the Music app leaves the login alone.
    controller->viewAppeared();
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(controller->spotifyAccount()->spotifyLoggedIn());

    // Choosing Spotify reaches it once and shows that it is logged in.
    controller->setMusicServiceKind(MusicServiceKind::spotify);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(controller->spotifyAccount()->spotifyLoggedIn());
    EXPECT_EQ(changes.count(), 1);

    controller->spotifyAccount()->logOutOfSpotify();
    EXPECT_EQ(login.logouts, 1);
    login.setLoggedIn(false);
    EXPECT_FALSE(controller->spotifyAccount()->spotifyLoggedIn());
    EXPECT_EQ(changes.count(), 2);
    controller->spotifyAccount()->logInToSpotify();
    EXPECT_EQ(login.loginsStarted, 1);
    controller->viewAppeared();
    EXPECT_EQ(logins, 1);
}

// viewAppeared reads the registrar's message and the login item, and starts measuring the cache.
// deliverFutures runs the event loop so the measurement's answer arrives, and 2048 bytes shows as
// "2 KB".
TEST_F(Page, ComingOnScreenReadsTheShortcutsMessageTheLoginItemAndTheCacheSize) {
    hotkeyError = QStringLiteral("That shortcut is already used by macOS.");
    loginItemStatus = true;
    cacheFiles.bytes = 2048;
    controller->viewAppeared();
    deliverFutures();
    EXPECT_EQ(controller->shortcut()->hotkeyError(), *hotkeyError);
    EXPECT_TRUE(controller->loginItem()->loginItemEnabled());
    EXPECT_EQ(controller->cache()->cacheSizeText(), "2 KB");
}

// The failure is shown with a fixed prefix, while the chosen value stays in settings. A second
// failing save with the same message emits no new signal. The next successful save clears the
// message and emits once.
TEST_F(Page, AFailedSaveIsShownUntilASaveSucceedsAgain) {
    QSignalSpy changes(controller.get(), &PreferencesController::saveFailureChanged);
    controller->setShowAlbumText(false);
    EXPECT_EQ(controller->saveFailure(), "");

    defaults.failSaves(QStringLiteral("No space left on device"));
    controller->setViewSize(ViewSize::big);
    EXPECT_EQ(controller->saveFailure(), "Couldn't save the settings: No space left on device");
    EXPECT_EQ(settings.viewSize(), ViewSize::big) << "the choice stays in memory";
    controller->setTracklistKey(56, 0);
    EXPECT_EQ(changes.count(), 1) << "still the same failure";

    defaults.failSaves({});
    controller->setShowAlbumText(true);
    EXPECT_EQ(controller->saveFailure(), "");
    EXPECT_EQ(changes.count(), 2);
}

// After the known pages, setting an unknown name still leaves the page at "appearance".
TEST_F(Page, PagesAreTheFourTabs) {
    EXPECT_EQ(controller->page(), "appearance");
    for (const char* page : {"playback", "controls", "general", "appearance"}) {
        controller->setPage(page);
        EXPECT_EQ(controller->page(), page);
    }
    controller->setPage("network");
    EXPECT_EQ(controller->page(), "appearance");
}

} // namespace
