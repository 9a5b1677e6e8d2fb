/*
 * Tests how the current track's details pick a library album and whether a given album counts as
 * playing. It works first on reply texts alone, then through the service over the fixture's fake
 * Music app, whose player state and running flag each test sets. The service look-ups are checked
 * before and after a library page is scanned.
 */
#include "MusicAppFixture.h"

#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/NowPlaying.h"

namespace {

const QChar sep(31);

QString reply(const QStringList& fields) {
    return fields.join(sep);
}

// Replies are album, artist, album artist. The album|album-artist key is tried first, then
// album|artist, then the first library album with that title. With no match, and with an empty
// library too, the key itself comes back. Only exactly three fields give a result.
TEST(NowPlayingMatchTest, FindsTheLibraryAlbumByKeyThenArtistKeyThenTitle) {
    const QList<Album> library{
        libraryAlbum("G|X", "G", "X"),
        libraryAlbum("K|Y", "K", "Y"),
        libraryAlbum("G|W", "G", "W"),
    };
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {reply({"G", "Y", "X"}), "G|X"},     // album artist X
        {reply({"K", "Y", ""}), "K|Y"},      // no album artist: the artist
        {reply({"K", "Y", "Other"}), "K|Y"}, // keyed by the artist when the album artist misses
        {reply({"G", "Z", "V"}), "G|X"},     // by title, the first in library order
        {reply({"Q", "A", "B"}), "Q|B"},     // unknown: the key itself
        {QString(), std::nullopt},
        {reply({"G", "X"}), std::nullopt},
        {reply({"G", "X", "X", "X"}), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(nowPlayingAlbumID(text, library), expected) << text.toStdString();
    EXPECT_EQ(nowPlayingAlbumID(reply({"G", "Y", "X"}), {}), std::optional<QString>("G|X"));
}

// Replies have four fields: state, persistent ID, album, artist. A known persistent ID is enough;
// otherwise title and artist must both match, ignoring case even in accented letters. Anything but
// "yes" with four fields gives false.
TEST(NowPlayingMatchTest, APlayingStateShowsTheAlbumByKnownTrackOrNameIgnoringCase) {
    const Album album = libraryAlbum("Été|Ärzte", "Été", "Ärzte");
    const QStringList known{"P1", "P2"};
    const std::vector<std::pair<QString, bool>> cases{
        {reply({"yes", "P2", "Other", "Other"}), true},
        {reply({"yes", "P9", "ÉTÉ", "äRZTE"}), true},
        {reply({"yes", "P9", "Été", "Someone"}), false},
        {reply({"no", "P1", "Été", "Ärzte"}), false},
        {QStringLiteral("no"), false},
        {reply({"yes", "P1", "Été"}), false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(playingStateShowsAlbum(text, album, known), expected) << text.toStdString();
}

class NowPlayingTest : public MusicAppFixture {
protected:
    NowPlayingTest() {
        // Only P5, tracks[4], gets an album artist, which the last check of the second test relies
        // on.
        QList<FakeMusicApp::Track> tracks = library(8, 4); // Album 1: P1-P4, Album 2: P5-P8
        tracks[4].albumArtist = QStringLiteral("Various");
        music.setLibrary(tracks);
    }
    const Album first = libraryAlbum("Album 1|Artist", "Album 1", "Artist");
    // A single-track album: its id and trackID are both the track's persistent ID.
    static Album single(const QString& id) {
        Album album;
        album.id = id;
        album.trackID = id;
        return album;
    }
};

TEST_F(NowPlayingTest, PausedPlaybackStillNamesTheAlbumAndTrackButIsNotPlaying) {
    music.setPlayer(FakeMusicApp::PlayerState::paused, QStringLiteral("P2"));
    // Before the first library page the key stands for the album; it is the album's id later.
    EXPECT_EQ(runTask(service->fetchNowPlayingAlbumID()), std::optional(first.id));
    libraryPage(0, 40);
    EXPECT_EQ(runTask(service->fetchNowPlayingAlbumID()), std::optional(first.id));
    EXPECT_EQ(runTask(service->fetchCurrentTrackID()), std::optional<QString>("P2"));
    // The playing-state script answers no unless the player is playing, so a paused album is not
    // playing.
    EXPECT_FALSE(runTask(service->checkAlbumPlaying(first)));

    music.setPlayer(FakeMusicApp::PlayerState::stopped, QStringLiteral("P2"));
    EXPECT_EQ(runTask(service->fetchNowPlayingAlbumID()), std::nullopt);
    EXPECT_EQ(runTask(service->fetchCurrentTrackID()), std::nullopt);
}

TEST_F(NowPlayingTest, AnAlbumIsPlayingByItsTracksOrItsNameAndASingleTrackByItsID) {
    libraryPage(0, 40); // knows P1-P3 of Album 1
    struct Case {
        QString playing;
        Album album;
        bool expected;
    };
    const Album renamed = libraryAlbum("ALBUM 1|ARTIST", "ALBUM 1", "ARTIST");
    // P4 is not among the known IDs, so it passes by title and artist. P6 belongs to Album 2, so
    // first fails, while a single-track album matches only its own ID.
    const std::vector<Case> cases{
        {"P1", first, true},
        {"P4", first, true},   // not among the known IDs, but the name and
                               // artist match
        {"P4", renamed, true}, // ignoring case
        {"P6", first, false},
        {"P6", single("P6"), true},
        {"P6", single("P5"), false},
    };
    for (const Case& c : cases) {
        music.setPlayer(FakeMusicApp::PlayerState::playing, c.playing);
        EXPECT_EQ(runTask(service->checkAlbumPlaying(c.album)), c.expected)
            << c.playing.toStdString() << " " << c.album.id.toStdString();
    }
    // Album 2's tracks have an album artist: its key is found by album artist.
    music.setPlayer(FakeMusicApp::PlayerState::playing, QStringLiteral("P5"));
    EXPECT_EQ(runTask(service->fetchNowPlayingAlbumID()),
              std::optional<QString>("Album 2|Various"));
}

// With the app closed the service runs no script at all, so nothing can launch the app; playback,
// by contrast, starts it.
TEST_F(NowPlayingTest, AClosedMusicAppIsNeverStarted) {
    music.setPlayer(FakeMusicApp::PlayerState::playing, QStringLiteral("P1"));
    music.setRunning(false);
    EXPECT_EQ(runTask(service->fetchNowPlayingAlbumID()), std::nullopt);
    EXPECT_EQ(runTask(service->fetchCurrentTrackID()), std::nullopt);
    EXPECT_FALSE(runTask(service->checkAlbumPlaying(first)));
    EXPECT_FALSE(runTask(service->checkAlbumPlaying(single("P1"))));
    EXPECT_TRUE(music.scripts().isEmpty());
    EXPECT_EQ(music.launches(), 0);
}

} // namespace
