/*
 * Tests how an album's track list is read from the Music app. albumRows orders and filters the
 * listed rows. The Apple Music service loads tracks through MusicAppFixture's fake Music app and
 * caches the lists in a file that survives restart(). A cached list is returned at once and
 * refreshed in the background at most once per run, and that refresh is saved. Pruning, clearing
 * and saving run in order on the file's work queue. Tests count albumTracks scripts to see when
 * the Music app was asked.
 */
#include "MusicAppFixture.h"

#include "services/applemusic/AlbumTrackList.h"
#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QFile>
#include <future>

#include <limits>

namespace {

// Builds a ListedTrack with an id, disc and track number, and optional artist and album artist;
// other fields keep their defaults.
ListedTrack row(QString id, qint64 disc, qint64 number, QString artist = {},
                QString albumArtist = {}) {
    ListedTrack track;
    track.id = std::move(id);
    track.discNumber = disc;
    track.trackNumber = number;
    track.artist = std::move(artist);
    track.albumArtist = std::move(albumArtist);
    return track;
}

QStringList ids(const QList<ListedTrack>& rows) {
    QStringList result;
    for (const ListedTrack& r : rows)
        result.append(r.id);
    return result;
}

QStringList ids(const QList<AlbumTrack>& tracks) {
    QStringList result;
    for (const AlbumTrack& t : tracks)
        result.append(t.id);
    return result;
}

// In the first case, d0t2 counts as disc 1, track 2, so it follows d1t1. d1t0 is unnumbered and
// goes after both, and d2t1 comes last. Track numbers compare as numbers, so 9 goes before 10.
TEST(AlbumRowsTest, OrderByDiscThenTrackWithUnnumberedLast) {
    const std::vector<std::pair<QList<ListedTrack>, QStringList>> cases{
        // Disc 0 counts as disc 1; track 0 goes after the numbered tracks of its disc.
        {{row("d0t2", 0, 2), row("d1t1", 1, 1), row("d2t1", 2, 1), row("d1t0", 1, 0)},
         {"d1t1", "d0t2", "d1t0", "d2t1"}},
        // Equal keys keep the reply's order.
        {{row("b", 1, 0), row("a", 1, 0), row("c", 1, 3), row("x", 1, 3)}, {"c", "x", "b", "a"}},
        {{row("2-1", 2, 1), row("1-10", 1, 10), row("1-9", 1, 9)}, {"1-9", "1-10", "2-1"}},
        // Even the highest track number goes before an unnumbered track.
        {{row("none", 1, 0), row("highest", 1, std::numeric_limits<qint64>::max())},
         {"highest", "none"}},
    };
    for (const auto& [rows, expected] : cases)
        EXPECT_EQ(ids(albumRows(rows, QString())), expected);
}

// X matches mine's album artist, so feat, whose artist is X, is left out. Y matches no album
// artist, so the match falls back to artist. A name that matches nothing keeps every row in order.
TEST(AlbumRowsTest, KeepsTheArtistsRowsByAlbumArtistElseArtistElseAll) {
    const QList<ListedTrack> shared{row("mine", 1, 1, "Y", "X"), row("other", 1, 2, "Z", "Z"),
                                    row("feat", 1, 3, "X", "")};
    const std::vector<std::pair<QString, QStringList>> cases{
        {"X", {"mine"}},                       // by album artist first
        {"Y", {"mine"}},                       // no album artist Y: by artist
        {"Z", {"other"}},                      // album artist Z
        {"Nobody", {"mine", "other", "feat"}}, // nothing matches: every row
    };
    for (const auto& [artist, expected] : cases)
        EXPECT_EQ(ids(albumRows(shared, artist)), expected) << artist.toStdString();
}

class AlbumTracksTest : public MusicAppFixture {
protected:
    // A databaseID of 0 stands for no ID, as the first test checks.
    static FakeMusicApp::Track track(QString id, QString album, QString artist, qint64 disc,
                                     qint64 number, qint64 databaseID = 0) {
        FakeMusicApp::Track t;
        t.persistentID = id;
        t.name = QStringLiteral("Song ") + id;
        t.album = std::move(album);
        t.artist = std::move(artist);
        t.discNumber = disc;
        t.trackNumber = number;
        t.databaseID = databaseID;
        return t;
    }
    static Album album(const QString& title, const QString& artist) {
        return libraryAlbum(libraryAlbumKey(title, {}, artist), title, artist);
    }
    // Counts only the scripts that exactly match the albumTracks script for this title.
    int albumScripts(const QString& title) const {
        return int(music.scripts().count(MusicAppScripts::albumTracks(title)));
    }
    // runTask waits for the load and returns its tracks.
    QList<AlbumTrack> tracksOf(const Album& a) { return runTask(service->loadTracks(a)); }
};

// B1 by Other is left out. The duration text "241.97" becomes 241, so the fraction is cut off
// rather than rounded up.
TEST_F(AlbumTracksTest, ReadsTheArtistsAlbumInDiscAndTrackOrder) {
    FakeMusicApp::Track first = track("A1", "G", "X", 1, 1, 11);
    first.durationText = QStringLiteral("241.97");
    music.setLibrary({track("A2", "G", "X", 2, 1), first, track("B1", "G", "Other", 1, 1, 21),
                      track("A3", "G", "X", 1, 2, 13)});
    const QList<AlbumTrack> tracks = tracksOf(album("G", "X"));
    EXPECT_EQ(ids(tracks), (QStringList{"A1", "A3", "A2"}));
    ASSERT_FALSE(tracks.isEmpty());
    EXPECT_EQ(tracks[0].title, QStringLiteral("Song A1"));
    EXPECT_EQ(tracks[0].durationSeconds, 241);
    EXPECT_EQ(tracks[0].databaseID, std::optional<qint64>(11));
    EXPECT_EQ(tracks[2].databaseID, std::nullopt); // database ID 0 is none
}

// The first load runs one script. After a restart with the Music app closed, the file's list comes
// back and the refresh cannot run. After the next restart with the app running, the file's list
// comes back at once and one refresh runs. Once settled, that refresh adds A3, and no second
// refresh follows. The last restart shows A3 was saved to the file.
TEST_F(AlbumTracksTest, TheCacheFileSurvivesARestartAndIsRefreshedOnce) {
    music.setLibrary({track("A1", "G", "X", 1, 1), track("A2", "G", "X", 1, 2)});
    const Album g = album("G", "X");
    EXPECT_EQ(ids(tracksOf(g)), (QStringList{"A1", "A2"}));
    EXPECT_EQ(albumScripts("G"), 1);

    restart();
    ASSERT_TRUE(QFile::exists(service->trackCacheFile()));
    music.appendToLibrary({track("A3", "G", "X", 1, 3)});
    music.setRunning(false); // the cached list needs no Music app
    music.clearScripts();
    EXPECT_EQ(ids(tracksOf(g)), (QStringList{"A1", "A2"}));
    EXPECT_EQ(albumScripts("G"), 0); // the refresh found the Music app closed

    restart();
    music.setRunning(true);
    music.clearScripts();
    EXPECT_EQ(ids(tracksOf(g)), (QStringList{"A1", "A2"})); // at once, from the file
    EXPECT_EQ(albumScripts("G"), 1);                        // and one refresh
    settle();
    EXPECT_EQ(ids(tracksOf(g)), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(albumScripts("G"), 1); // no second refresh in this run

    restart();
    music.setRunning(false);
    EXPECT_EQ(ids(tracksOf(g)), (QStringList{"A1", "A2", "A3"})); // the refresh was saved
}

// The prune runs right after a restart and keeps only G. The next run still finds G's list in the
// file, while H fails with the Music app closed.
TEST_F(AlbumTracksTest, APruneEarlyInARunKeepsTheListsOfTheFile) {
    music.setLibrary({track("A1", "G", "X", 1, 1), track("B1", "H", "X", 1, 1)});
    const Album g = album("G", "X");
    const Album h = album("H", "X");
    tracksOf(g);
    tracksOf(h);

    restart();
    service->pruneTrackCache({g.id});
    restart();
    music.setRunning(false);
    music.clearScripts();
    EXPECT_EQ(ids(tracksOf(g)), QStringList{"A1"});
    EXPECT_EQ(failureOf(service->loadTracks(h)),
              QStringLiteral("Couldn't read that album from Apple Music."));
}

// An empty list is cached, so the second load runs only the background refresh. A failed read is
// not cached, so the later forced load reads B1, with the Music app launched once in all.
TEST_F(AlbumTracksTest, AnEmptyAlbumIsCachedAndAFailedReadIsNot) {
    const Album g = album("G", "X");
    EXPECT_TRUE(tracksOf(g).isEmpty());
    music.clearScripts();
    EXPECT_TRUE(tracksOf(g).isEmpty());
    EXPECT_EQ(albumScripts("G"), 1); // only the background refresh

    const Album h = album("H", "X");
    music.setRunning(false);
    EXPECT_EQ(failureOf(service->loadTracks(h)),
              QStringLiteral("Couldn't read that album from Apple Music."));
    music.setLibrary({track("B1", "H", "X", 1, 1)});
    EXPECT_EQ(ids(runTask(service->forceLoadTracks(h, true))), QStringList{"B1"});
    EXPECT_EQ(music.launches(), 1);
}

// After clearCaches, the file is gone and the next load fetches afresh, running one script.
TEST_F(AlbumTracksTest, ClearingForgetsTheListsAndTheFile) {
    music.setLibrary({track("A1", "G", "X", 1, 1)});
    const Album g = album("G", "X");
    tracksOf(g);
    restart();
    service->clearCaches();
    EXPECT_FALSE(QFile::exists(service->trackCacheFile()));
    music.clearScripts();
    tracksOf(g);
    EXPECT_EQ(albumScripts("G"), 1); // fetched afresh, not refreshed
}

TEST_F(AlbumTracksTest, ASaveQueuedBeforeAClearNeverBringsTheFileBack) {
    TrackLists lists;
    lists.insert(QStringLiteral("Album 1|X"), {AlbumTrack{.id = QStringLiteral("1")}});
    lists.insert(QStringLiteral("Album 2|X"), {AlbumTrack{.id = QStringLiteral("2")}});
    // The file starts with two lists, so the prune's save would leave one list on disk if it ran
    // after the clear.
    ASSERT_TRUE(writeTrackCacheFile(service->trackCacheFile(), encodeTrackLists(lists)));
    // The file's queue is held until the clear has removed the file, so the prune's save, queued
    // before the clear, runs after it.
    std::promise<void> release;
    service->queueTrackFileWork([held = release.get_future().share()] { held.wait(); });
    service->pruneTrackCache({QStringLiteral("Album 1|X")});
    service->clearCaches();
    // The held task waits for this value. Releasing it before waitForTrackFile lets the queue
    // drain.
    release.set_value();
    service->waitForTrackFile();
    EXPECT_FALSE(QFile::exists(service->trackCacheFile()));
}

// The persistent ID contains a double quote and belongs to a playlist track rather than the
// library. It still comes back whole along with its track number and database ID. An unknown ID
// fails with the album-unavailable message, and no cache file is left after the restart.
TEST_F(AlbumTracksTest, ASingleTrackAlbumIsReadByItsPersistentIDAndNotCached) {
    FakeMusicApp::Track streamed = track("S\"1", "Elsewhere", "Z", 1, 4, 99);
    music.setPlaylists({{"Mix", "M", {}, {streamed}}});
    Album single = album("Song", "Z");
    single.id = streamed.persistentID;
    single.trackID = streamed.persistentID;
    const QList<AlbumTrack> tracks = tracksOf(single);
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].id, streamed.persistentID);
    EXPECT_EQ(tracks[0].trackNumber, 4);
    EXPECT_EQ(tracks[0].databaseID, std::optional<qint64>(99));

    single.trackID = single.id = QStringLiteral("gone");
    EXPECT_EQ(failureOf(service->loadTracks(single)),
              MusicServiceError::albumUnavailable().message());
    restart();
    EXPECT_FALSE(QFile::exists(service->trackCacheFile()));
}

} // namespace
