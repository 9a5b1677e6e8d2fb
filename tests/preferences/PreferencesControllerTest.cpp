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
    controller->setViewSize(ViewSize(7)); // QML may pass any number
    controller->setShowAlbumText(false);
    controller->setInspectorEnabled(false);
    scheduler.advance(Milliseconds(0));
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
    EXPECT_EQ(settings.viewSize(), ViewSize::big);
    EXPECT_FALSE(settings.showAlbumText());
    EXPECT_FALSE(settings.inspectorEnabled());
}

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
        spotify->ops.loadPlaylists.clearCalls();
        spotify->ops.loadPlaylists.setResult(playlistsNamed("sp"));

        controller->setMusicServiceKind(MusicServiceKind::spotify);
        scheduler.advance(PreferencesController::playlistAssignDelay);

        EXPECT_EQ(settings.musicServiceKind(), MusicServiceKind::spotify);
        EXPECT_EQ(settings.showOnOpen(), c.after);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(spotify->ops.loadPlaylists.callCount(), 1);
        EXPECT_EQ(controller->playlists(), playlistsNamed("sp"));
    }

    // Liked songs exist only with Spotify: leaving it resets them too.
    settings.setShowOnOpen(ShowOnOpenSource::likedSongs);
    controller->setMusicServiceKind(MusicServiceKind::appleMusic);
    EXPECT_EQ(settings.showOnOpen(), ShowOnOpenSource::recentlyPlayed);

    log.clear();
    controller->setMusicServiceKind(MusicServiceKind::appleMusic);
    controller->setMusicServiceKind(MusicServiceKind(9));
    EXPECT_TRUE(log.isEmpty());
}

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

TEST_F(Page, ChoosingASourceResetsTheCoverFlowAndThePlaylistAlsoLoadsThePlaylists) {
    appleMusic->ops.loadPlaylists.setResult(playlistsNamed("am"));
    controller->setShowOnOpen(ShowOnOpenSource::dedicatedPlaylist);
    EXPECT_EQ(log, QStringList{"resetForReload"});
    EXPECT_EQ(appleMusic->ops.loadPlaylists.callCount(), 1);
    scheduler.advance(Milliseconds(49));
    EXPECT_TRUE(controller->playlists().isEmpty()) << "assigned 0.05 s after the answer";
    scheduler.advance(Milliseconds(1));
    EXPECT_EQ(controller->playlists(), playlistsNamed("am"));

    controller->setDedicatedPlaylistID("am-2");
    EXPECT_EQ(settings.dedicatedPlaylistID(), "am-2");
    controller->setDedicatedPlaylistID("am-2");
    EXPECT_EQ(log, (QStringList{"resetForReload", "resetForReload"}));

    controller->setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    EXPECT_EQ(appleMusic->ops.loadPlaylists.callCount(), 1);
    EXPECT_EQ(log.size(), 3);

    // The picker coming on screen loads them again, emptying the list first.
    appleMusic->ops.loadPlaylists.hold();
    controller->playlistPickerShown();
    EXPECT_TRUE(controller->playlists().isEmpty());
    appleMusic->ops.loadPlaylists.fail(MusicServiceError::notAuthorized());
    scheduler.advance(PreferencesController::playlistAssignDelay);
    EXPECT_TRUE(controller->playlists().isEmpty()) << "a failed load leaves the picker empty";
}

TEST_F(Page, ALateAnswerForThePreviousServiceNeverFillsThePicker) {
    settings.setShowOnOpen(ShowOnOpenSource::dedicatedPlaylist);
    appleMusic->ops.loadPlaylists.hold();
    controller->playlistPickerShown(); // the Music app is slow to answer

    spotify->ops.loadPlaylists.setResult(playlistsNamed("sp"));
    controller->setMusicServiceKind(MusicServiceKind::spotify);
    scheduler.advance(PreferencesController::playlistAssignDelay);
    EXPECT_EQ(controller->playlists(), playlistsNamed("sp"));

    appleMusic->ops.loadPlaylists.resolve(playlistsNamed("am"));
    scheduler.advance(PreferencesController::playlistAssignDelay);
    EXPECT_EQ(controller->playlists(), playlistsNamed("sp"));
}

TEST_F(Page, OnlyTheLatestPlaylistLoadIsShown) {
    appleMusic->ops.loadPlaylists.hold();
    controller->playlistPickerShown();
    controller->playlistPickerShown();
    appleMusic->ops.loadPlaylists.resolve(playlistsNamed("older"));
    scheduler.advance(Milliseconds(10));
    appleMusic->ops.loadPlaylists.resolve(playlistsNamed("newer"));
    scheduler.advance(PreferencesController::playlistAssignDelay);
    EXPECT_EQ(controller->playlists(), playlistsNamed("newer"));

    // The answer is dropped as well when the service changes during the 0.05 s before it shows.
    appleMusic->ops.loadPlaylists.hold(false);
    appleMusic->ops.loadPlaylists.setResult(playlistsNamed("am"));
    controller->playlistPickerShown();
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    scheduler.advance(PreferencesController::playlistAssignDelay);
    EXPECT_TRUE(controller->playlists().isEmpty());
}

TEST_F(Page, ARefusedShortcutIsStoredAndItsMessageShownUntilAValidOne) {
    refuseHotkey = true;
    controller->setHotkey(49, KeyCombo::command);
    EXPECT_EQ(settings.hotkey(), (KeyCombo{49, KeyCombo::command}));
    EXPECT_EQ(log, QStringList{"register(49,256)"});
    EXPECT_EQ(controller->hotkeyError(), refusal);

    refuseHotkey = false;
    controller->setHotkey(38, KeyCombo::command | KeyCombo::shift);
    EXPECT_EQ(controller->hotkeyError(), "");

    // Coming on screen shows the registrar's current message.
    hotkeyError = QStringLiteral("That shortcut is already used by macOS.");
    controller->viewAppeared();
    EXPECT_EQ(controller->hotkeyError(), *hotkeyError);
}

TEST_F(Page, RecordingTheStoredShortcutAgainRetriesItsRegistration) {
    // Another program held the stored shortcut at launch and has let it go since.
    const KeyCombo stored{38, KeyCombo::option | KeyCombo::command};
    settings.setHotkey(stored);
    hotkeyError = QStringLiteral("That shortcut couldn’t be registered. It may already be taken.");
    controller->viewAppeared();
    ASSERT_EQ(controller->hotkeyError(), *hotkeyError);
    log.clear();
    QSignalSpy messages(controller.get(), &PreferencesController::hotkeyErrorChanged);

    controller->setHotkey(int(stored.keyCode), int(stored.carbonModifiers));
    EXPECT_EQ(log, QStringList{"register(38,2304)"});
    EXPECT_EQ(controller->hotkeyError(), "");
    EXPECT_EQ(messages.size(), 1);

    // Still held: every take tries again and keeps the message.
    refuseHotkey = true;
    controller->setHotkey(int(stored.keyCode), int(stored.carbonModifiers));
    controller->setHotkey(int(stored.keyCode), int(stored.carbonModifiers));
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(controller->hotkeyError(), refusal);
    EXPECT_EQ(settings.hotkey(), stored);
}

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

TEST_F(Page, TheLoginSwitchShowsTheRealStatus) {
    loginItemStatus = true;
    controller->viewAppeared();
    EXPECT_TRUE(controller->loginItemEnabled());
    log.clear();

    controller->setLoginItemEnabled(false);
    EXPECT_FALSE(controller->loginItemEnabled());

    // A change that needs the user's approval stays off, and the switch is told to go back.
    loginItemNeedsApproval = true;
    QSignalSpy changes(controller.get(), &PreferencesController::loginItemEnabledChanged);
    controller->setLoginItemEnabled(true);
    EXPECT_FALSE(controller->loginItemEnabled());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(log, (QStringList{"loginItem(off)", "loginItem(on)"}));

    // Turned on from the tray menu while the window is open.
    controller->showLoginItemStatus(true);
    EXPECT_TRUE(controller->loginItemEnabled());
}

TEST_F(Page, TheSpotifyLoginIsReachedOnlyWithSpotifyAndItsStateFollowed) {
    settings.setMusicServiceKind(MusicServiceKind::appleMusic);
    login.loggedIn = true;
    controller = std::make_unique<PreferencesController>(collaborators());
    QSignalSpy changes(controller.get(), &PreferencesController::spotifyLoggedInChanged);

    // Opening the page over the Music app leaves the login alone.
    controller->viewAppeared();
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(controller->spotifyLoggedIn());

    // Choosing Spotify reaches it once and shows that it is logged in.
    controller->setMusicServiceKind(MusicServiceKind::spotify);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(controller->spotifyLoggedIn());
    EXPECT_EQ(changes.count(), 1);

    controller->logOutOfSpotify();
    EXPECT_EQ(login.logouts, 1);
    login.setLoggedIn(false);
    EXPECT_FALSE(controller->spotifyLoggedIn());
    EXPECT_EQ(changes.count(), 2);
    controller->logInToSpotify();
    EXPECT_EQ(login.loginsStarted, 1);
    controller->viewAppeared();
    EXPECT_EQ(logins, 1);
}

TEST_F(Page, ClearingEmptiesEveryCacheInOrderAndMeasuresAgainLater) {
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    cacheFiles.bytes = 5 * 1024 * 1024;
    controller->viewAppeared();
    deliverFutures();
    EXPECT_EQ(controller->cacheSizeText(), "5 MB");

    log.clear();
    cacheFiles.bytes = 0;
    controller->clearCache();
    EXPECT_EQ(log, (QStringList{"clearSnapshots", "clearArtwork", "clearArtworkStore",
                                "spotify.clearCaches", "resetForReload"}));
    EXPECT_EQ(appleMusic->ops.clearCaches.callCount(), 0) << "the other service keeps its caches";

    scheduler.advance(Milliseconds(299));
    deliverFutures();
    EXPECT_EQ(controller->cacheSizeText(), "5 MB");
    scheduler.advance(Milliseconds(1));
    deliverFutures();
    EXPECT_EQ(log.last(), "measure");
    EXPECT_EQ(controller->cacheSizeText(), "0 B");
}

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
