/*
 * Tests that PlaylistChoices shows only the answer to its newest load. The answer is assigned
 * after playlistAssignDelay on the virtual scheduler, and it is dropped if the service changes in
 * that time.
 */
#include "preferences/PlaylistChoices.h"
#include "PreferencesFixture.h"

namespace {

QList<UserPlaylist> playlistsNamed(const QString& prefix) {
    return {{prefix + "-1", prefix + " one"}, {prefix + "-2", prefix + " two"}};
}

class Playlists : public PreferencesFixture {
protected:
    PreferencesCollaborators c = collaborators();
    PlaylistChoices playlists{settings, services, scheduler};
};

TEST_F(Playlists, OnlyTheLatestPlaylistLoadIsShown) {
    appleMusic->ops.loadPlaylists.hold();
    playlists.load();
    playlists.load();
    // The first load's answer arrives before the second's and is still discarded.
    appleMusic->ops.loadPlaylists.resolve(playlistsNamed("older"));
    scheduler.advance(Milliseconds(10));
    appleMusic->ops.loadPlaylists.resolve(playlistsNamed("newer"));
    scheduler.advance(PlaylistChoices::playlistAssignDelay);
    EXPECT_EQ(playlists.playlists(), playlistsNamed("newer"));

    // The answer is dropped as well when the service changes during the 0.05 s before it shows.
    appleMusic->ops.loadPlaylists.hold(false);
    appleMusic->ops.loadPlaylists.setResult(playlistsNamed("am"));
    playlists.load();
    // The service changes before the assign delay passes, so the list stays empty.
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    scheduler.advance(PlaylistChoices::playlistAssignDelay);
    EXPECT_TRUE(playlists.playlists().isEmpty());
}

} // namespace
