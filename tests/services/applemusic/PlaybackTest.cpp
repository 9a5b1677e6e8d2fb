/*
 * Drives playAlbum and playTrack over the fixture's fake Music app. It checks what lands in the
 * Murrelow playlist, which track plays, the user's shuffle setting and the failure messages. It
 * also checks the return of the previously frontmost application on the fixture's scheduler.
 * Albums are stored out of library order, so the tests show that play order comes from track
 * numbers.
 */
#include "MusicAppFixture.h"

#include "services/applemusic/LibraryBatch.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

class PlaybackTest : public MusicAppFixture {
protected:
    // An album "Twelve" by "Band" of `count` tracks T1..Tn, database IDs 101.., stored out of
    // order in the library.
    void setUpAlbum(int count) {
        // Appending from count down to 1 stores T1 last. Database IDs are 100 plus the number, so
        // T2 has 102.
        QList<FakeMusicApp::Track> tracks;
        for (int i = count; i >= 1; --i) {
            FakeMusicApp::Track t;
            t.persistentID = QStringLiteral("T%1").arg(i);
            t.name = QStringLiteral("Track %1").arg(i);
            t.album = QStringLiteral("Twelve");
            t.artist = QStringLiteral("Band");
            t.trackNumber = i;
            t.databaseID = 100 + i;
            tracks.append(t);
        }
        music.setLibrary(tracks);
    }
    static QStringList inOrder(int first, int last) {
        QStringList ids;
        for (int i = first; i <= last; ++i)
            ids.append(QStringLiteral("T%1").arg(i));
        return ids;
    }
    const Album album = libraryAlbum(QStringLiteral("Twelve|Band"), QStringLiteral("Twelve"),
                                     QStringLiteral("Band"));
    // Its id and trackID are the track's persistent ID.
    static Album singleTrack(const QString& id) {
        Album single;
        single.id = id;
        single.trackID = id;
        single.title = QStringLiteral("Track");
        single.service = MusicServiceKind::appleMusic;
        return single;
    }
};

TEST_F(PlaybackTest, AShuffledPlayPermutesTheAlbumAndLeavesTheUsersShuffleAlone) {
    setUpAlbum(10);
    playbackOrder = PlaybackOrder::shuffled;
    // Both user shuffle settings are tried. The order comes from the service's own permutation,
    // and the app's shuffle ends where it started.
    for (const bool userShuffle : {true, false}) {
        music.setShuffle(userShuffle);
        runTask(service->playAlbum(album));
        const QStringList played = music.murrelowPlaylist();
        EXPECT_NE(played, inOrder(1, 10));
        // Sorting both lists checks that the played IDs are exactly T1 to T10, each once.
        QStringList sorted = played;
        std::sort(sorted.begin(), sorted.end());
        QStringList expected = inOrder(1, 10);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(music.shuffle(), userShuffle);
        EXPECT_EQ(music.playerState(), FakeMusicApp::PlayerState::playing);
    }
}

// Unlike the now-playing queries, playing launches a closed app, once.
TEST_F(PlaybackTest, AnAlbumInOrderStartsTheClosedMusicApp) {
    setUpAlbum(3);
    music.setRunning(false);
    runTask(service->playAlbum(album));
    EXPECT_EQ(music.murrelowPlaylist(), inOrder(1, 3));
    EXPECT_EQ(music.currentTrackID(), QStringLiteral("T1"));
    EXPECT_EQ(music.launches(), 1);
}

TEST_F(PlaybackTest, ATrackPlaysTheRestOfTheAlbumInOrderWhateverTheSetting) {
    setUpAlbum(12);
    playbackOrder = PlaybackOrder::shuffled;
    AlbumTrack fifth;
    fifth.id = QStringLiteral("T5");
    // Starting at T5 of twelve plays T5 to T12 in track order, though playbackOrder is shuffled.
    runTask(service->playTrack(album, fifth));
    EXPECT_EQ(music.murrelowPlaylist(), inOrder(5, 12));
    EXPECT_EQ(music.currentTrackID(), QStringLiteral("T5"));

    AlbumTrack stranger;
    stranger.id = QStringLiteral("X");
    // A track outside the album and an album with no tracks both fail as albumUnavailable.
    EXPECT_EQ(failureOf(service->playTrack(album, stranger)),
              MusicServiceError::albumUnavailable().message());
    EXPECT_EQ(failureOf(service->playAlbum(libraryAlbum(
                  QStringLiteral("None|Band"), QStringLiteral("None"), QStringLiteral("Band")))),
              MusicServiceError::albumUnavailable().message());
}

TEST_F(PlaybackTest, AFailedPlayRestoresShuffleAndReportsFailure) {
    struct Case {
        const char* name;
        FakeMusicApp::PlayFault fault;
        QStringList before;
        bool libraryGone;
        QStringList after;
    };
    // playFails leaves the copied T1 to T3 behind, and a playlist that cannot be emptied keeps
    // OLD.
    const std::vector<Case> cases{
        {"the script fails", FakeMusicApp::PlayFault::playFails, {}, false, inOrder(1, 3)},
        // The old playlist would keep playing while a second one of the same name was made.
        {"the playlist cannot be emptied",
         FakeMusicApp::PlayFault::playlistCannotBeEmptied,
         {"OLD"},
         false,
         {"OLD"}},
        // An empty playlist would "play".
        {"no track can be copied", FakeMusicApp::PlayFault::none, {}, true, {}},
    };
    for (const Case& c : cases) {
        setUpAlbum(3);
        service->clearCaches();
        // Loading first caches T1 to T3. With the library then cleared, the service still builds a
        // play script, and the script itself fails when nothing was copied.
        runTask(service->loadTracks(album)); // the list is cached
        if (c.libraryGone)
            music.setLibrary({});
        music.setPlayFault(c.fault);
        music.setMurrelowPlaylist(c.before);
        music.setShuffle(true);
        workspace.frontmost = ApplicationHandle{7};
        EXPECT_EQ(failureOf(service->playAlbum(album)),
                  QStringLiteral("Couldn't start that album in Apple Music."))
            << c.name;
        EXPECT_TRUE(music.shuffle()) << c.name;
        EXPECT_EQ(music.murrelowPlaylist(), c.after) << c.name;
        // The single-track path reports its own message and restores shuffle too.
        EXPECT_EQ(failureOf(service->playAlbum(singleTrack(QStringLiteral("T1")))),
                  QStringLiteral("Couldn't start that track in Apple Music."))
            << c.name;
        EXPECT_TRUE(music.shuffle()) << c.name;
        // After a failure, even a second later, the frontmost application recorded as 7 is never
        // reactivated.
        scheduler.advance(1s);
        EXPECT_TRUE(workspace.activations.isEmpty()) << c.name;
        settle();
    }
}

TEST_F(PlaybackTest, TheFrontmostApplicationComesBackAfterASuccessfulStart) {
    setUpAlbum(2);
    workspace.frontmost = ApplicationHandle{42};
    runTask(service->playAlbum(album));
    workspace.frontmost = ApplicationHandle{1}; // the Music app came to the front
    // The application frontmost before the play, 42, is reactivated after 150 ms, not at 149.
    scheduler.advance(149ms);
    EXPECT_TRUE(workspace.activations.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(workspace.activations, QList<ApplicationHandle>{ApplicationHandle{42}});

    // With no frontmost application recorded, nothing is reactivated, so the count stays 1.
    workspace.frontmost.reset();
    runTask(service->playAlbum(singleTrack(QStringLiteral("T2"))));
    scheduler.advance(1s);
    EXPECT_EQ(workspace.activations.size(), 1);
}

TEST_F(PlaybackTest, ATrackTheScanSawIsCopiedByItsDatabaseID) {
    setUpAlbum(2);
    const Album single = singleTrack(QStringLiteral("T2"));
    runTask(service->playAlbum(single));
    // Before any scan the service knows no database ID, so it copies by persistent ID.
    EXPECT_FALSE(music.scripts().last().contains(QStringLiteral("duplicate track id")));

    libraryPage(0, 40); // the scan learns T2's database ID
    runTask(service->playAlbum(single));
    // The four spaces and the line feeds pin the line's place in the script's text.
    EXPECT_TRUE(music.scripts().last().contains(
        QStringLiteral("\n    duplicate track id 102 to playlist \"Murrelow\"\n")));
    EXPECT_EQ(music.murrelowPlaylist(), QStringList{"T2"});
}

TEST_F(PlaybackTest, QuotesInNamesAndIDsStayInsideTheirLiterals) {
    FakeMusicApp::Track t;
    t.persistentID = QStringLiteral("ID\"\\1");
    t.name = QStringLiteral("Song");
    t.album = QStringLiteral("Say \"Hi\"\\");
    t.artist = QStringLiteral("Band");
    music.setLibrary({t});
    // libraryAlbumKey with an empty album artist keys by artist. The ID's quote and backslash, and
    // the album's trailing backslash, must be escaped for both plays to find the track.
    const Album quoted = libraryAlbum(libraryAlbumKey(t.album, {}, t.artist), t.album, t.artist);
    runTask(service->playAlbum(quoted));
    EXPECT_EQ(music.murrelowPlaylist(), QStringList{t.persistentID});
    runTask(service->playAlbum(singleTrack(t.persistentID)));
    EXPECT_EQ(music.murrelowPlaylist(), QStringList{t.persistentID});
}

} // namespace
