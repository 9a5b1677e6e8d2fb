/*
 * Runs every AppleMusicService operation over the Linux script host and running-apps classes, with
 * a two-second limit on each. Loading calls must fail with their own user-facing messages. Queries
 * must give their empty answer, false or nullopt.
 */
#include "base/VirtualScheduler.h"
#include "model/MusicServiceError.h"
#include "platform/DesktopWorkspace.h"
#include "platform/LinuxRunningApps.h"
#include "platform/LinuxScriptHost.h"
#include "services/applemusic/AppleMusicService.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

namespace {

// Without AppleScript every operation ends at once with its outcome for a missing reply.
TEST(LinuxMusicAppTest, EveryOperationEndsPromptlyWithItsOutcome) {
    LinuxScriptHost scripts;
    LinuxRunningApps apps;
    VirtualScheduler scheduler;
    DesktopWorkspace workspace;
    AppleMusicService service(
        scripts, apps, scheduler, AppPaths{}, workspace, [] { return PlaybackOrder::shuffled; },
        *QRandomGenerator::global());
    constexpr auto prompt = std::chrono::seconds(2);

    // Runs a task under the two-second limit and returns its MusicServiceError message, or an
    // empty string if it succeeds.
    const auto failure = [&](auto task) {
        try {
            runTask(std::move(task), prompt);
        } catch (const MusicServiceError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(service.loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40)),
              QStringLiteral("Couldn't read your Apple Music library."));
    EXPECT_EQ(failure(service.loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, 0, 40)),
              QStringLiteral("Couldn't read your loved tracks from Apple Music."));
    EXPECT_EQ(failure(service.loadAlbums(ShowOnOpenSource::dedicatedPlaylist, QStringLiteral("ID"),
                                         0, 40)),
              QStringLiteral("That playlist isn't in your Apple Music library."));
    EXPECT_EQ(failure(service.loadPlaylists()),
              QStringLiteral("Couldn't read your playlists from Apple Music."));
    EXPECT_FALSE(runTask(service.checkLibraryUnchanged(), prompt));
    EXPECT_EQ(runTask(service.countLibraryTracks(true), prompt), std::nullopt);

    Album album;
    // The album is keyed by title and artist. The copy with a trackID sends playAlbum down its
    // single-track path, which fails with a different message.
    album.id = album.groupingKey = QStringLiteral("Album|Artist");
    album.title = QStringLiteral("Album");
    album.artist = QStringLiteral("Artist");
    Album single = album;
    single.id = QStringLiteral("P1");
    single.trackID = QStringLiteral("P1");
    EXPECT_EQ(failure(service.loadTracks(album)),
              QStringLiteral("Couldn't read that album from Apple Music."));
    EXPECT_EQ(failure(service.playAlbum(album)),
              QStringLiteral("Couldn't read that album from Apple Music."));
    EXPECT_EQ(failure(service.playAlbum(single)),
              QStringLiteral("Couldn't start that track in Apple Music."));
    EXPECT_EQ(runTask(service.fetchNowPlayingAlbumID(), prompt), std::nullopt);
    EXPECT_EQ(runTask(service.fetchCurrentTrackID(), prompt), std::nullopt);
    EXPECT_FALSE(runTask(service.checkAlbumPlaying(album), prompt));
    // Artwork fails as if Music were closed, not with a read error.
    EXPECT_EQ(failure(service.loadArtwork(album, 600)), QStringLiteral("Music isn't running."));
    service.clearCaches();
}

} // namespace
