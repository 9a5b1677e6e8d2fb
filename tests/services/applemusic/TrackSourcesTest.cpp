/*
 * Tests how the Apple Music service lists playlists and reads its two track sources, loved songs
 * and one chosen playlist, against the fixture's fake Music app. Each request goes through a
 * service call such as loadAlbums and is run to completion with runTask. The fake's running flag,
 * script log and launch count then show what the service asked of the app.
 */
#include "MusicAppFixture.h"

namespace {

class TrackSourcesTest : public MusicAppFixture {
protected:
    // Loved songs take no playlist ID, so std::nullopt is passed, and offset and limit page
    // through the loved tracks.
    AlbumPage likedPage(qint64 offset, qint64 limit) {
        return runTask(
            service->loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, offset, limit));
    }
    // id is the playlist's ID, the second item given to setPlaylists, not its name; by default the
    // first 40 cards are asked for.
    AlbumPage playlistPage(QString id, qint64 offset = 0, qint64 limit = 40) {
        return runTask(service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, id, offset, limit));
    }
};

TEST_F(TrackSourcesTest, PlaylistsAreFilteredAndSortedIgnoringCase) {
    music.setRunning(false);
    // Only four of the seven entries survive: the expectation leaves out Library, the empty name
    // and the P entry. Alpha and alpha compare equal ignoring case and come out in their given
    // order, A before A2.
    music.setPlaylists({{"beta", "B"},
                        {"Library", "L"},
                        {"Alpha", "A"},
                        {"Pendrel", "P"},
                        {"", "E"},
                        {"Murrelow", "M"},
                        {"alpha", "A2"}});
    const QList<UserPlaylist> playlists = runTask(service->loadPlaylists());
    EXPECT_EQ(playlists, (QList<UserPlaylist>{
                             {"A", "Alpha"}, {"A2", "alpha"}, {"B", "beta"}, {"M", "Murrelow"}}));
    EXPECT_EQ(music.launches(), 1); // the picker may start the Music app
}

TEST_F(TrackSourcesTest, LovedTracksAreOneCardPerTrack) {
    // The first 50 of 60 tracks are loved, so loved songs fill one page of 40 and leave 10 for a
    // second.
    QList<FakeMusicApp::Track> tracks = library(60);
    for (int i = 0; i < 50; ++i)
        tracks[i].loved = true;
    // Tracks 0 and 1 share an album title, and their two cards are expected to share the grouping
    // key Shared|Artist.
    tracks[0].album = tracks[1].album = QStringLiteral("Shared");
    tracks[1].albumArtist = QStringLiteral("Artist");
    music.setLibrary(tracks);

    const AlbumPage first = likedPage(0, 40);
    ASSERT_EQ(first.albums.size(), 40);
    EXPECT_TRUE(first.hasMore);
    const Album& card = first.albums[0];
    // Each card stands for one track: both its id and its trackID are the track's ID, P1 for the
    // first.
    EXPECT_EQ(card.id, QStringLiteral("P1"));
    EXPECT_EQ(card.trackID, std::optional<QString>(QStringLiteral("P1")));
    EXPECT_EQ(card.title, QStringLiteral("Song 1"));
    EXPECT_EQ(card.artist, QStringLiteral("Artist"));
    EXPECT_EQ(card.service, std::optional(MusicServiceKind::appleMusic));
    EXPECT_EQ(card.groupingKey, QStringLiteral("Shared|Artist"));
    EXPECT_EQ(first.albums[1].groupingKey, card.groupingKey);

    // The second page starts at offset 40 and holds the other 10 of the 50 loved tracks, with
    // hasMore false.
    const AlbumPage rest = likedPage(40, 40);
    EXPECT_EQ(rest.albums.size(), 10);
    EXPECT_FALSE(rest.hasMore);
}

TEST_F(TrackSourcesTest, APlaylistShowsEachTrackOnceAndFindsEscapedIDs) {
    music.setLibrary(library(5));
    // The ID holds quotes and a backslash, so the lookup only succeeds if the service escapes
    // them.
    const QString id = QStringLiteral("Mix \"One\" \\ 2");
    // P3 appears twice, but the page lists it once, at its first position, which gives three
    // cards.
    music.setPlaylists({{"Mix", id, {"P3", "P1", "P3", "P5"}}});
    const AlbumPage page = playlistPage(id);
    EXPECT_EQ(titles(page.albums), (QStringList{"Song 3", "Song 1", "Song 5"}));
    EXPECT_FALSE(page.hasMore);
    // Offset 1 with limit 1 returns the second of the three distinct tracks, and hasMore stays
    // true because a third follows.
    EXPECT_EQ(playlistPage(id, 1, 1).albums.size(), 1);
    EXPECT_TRUE(playlistPage(id, 1, 1).hasMore);
}

TEST_F(TrackSourcesTest, SourceFailuresAndAClosedApp) {
    music.setLibrary(library(5));
    // A missing and an empty playlist ID give the same prompt, while an unknown ID gives the
    // not-in-library message.
    EXPECT_EQ(
        failureOf(service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, std::nullopt, 0, 40)),
        QStringLiteral("Choose a playlist in Preferences."));
    EXPECT_EQ(failureOf(service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist, QString(), 0, 40)),
              QStringLiteral("Choose a playlist in Preferences."));
    EXPECT_EQ(failureOf(service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist,
                                            QStringLiteral("gone"), 0, 40)),
              QStringLiteral("That playlist isn't in your Apple Music library."));

    // With the app closed and its script log cleared, both sources fail, yet no script runs and
    // the app is never launched.
    music.setRunning(false);
    music.clearScripts();
    EXPECT_EQ(failureOf(service->loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, 0, 40)),
              QStringLiteral("Couldn't read your loved tracks from Apple Music."));
    EXPECT_EQ(failureOf(service->loadAlbums(ShowOnOpenSource::dedicatedPlaylist,
                                            QStringLiteral("X"), 0, 40)),
              QStringLiteral("That playlist isn't in your Apple Music library."));
    EXPECT_TRUE(music.scripts().isEmpty());
    EXPECT_EQ(music.launches(), 0);
}

} // namespace
