/*
 * Tests how the service builds the recently played album list. It counts the library, reads tracks
 * in batches of 400 starting with the newest positions, and serves pages from whatever has been
 * read so far. The cases cover batch ranges, restarts on a changed count, halving around an
 * unreadable track, ordering by last play and scanning only as far as a page needs. They also
 * cover an app that quits or times out, overlapping requests and resets through clearCaches.
 * Assertions compare the scripts, batch ranges and launches that the fake app records.
 */
#include "MusicAppFixture.h"

#include "services/applemusic/MusicAppScripts.h"

#include <QFile>

namespace {

using Ranges = QList<std::pair<qint64, qint64>>;

class LibraryScanTest : public MusicAppFixture {};

TEST_F(LibraryScanTest, ScansFromTheNewestTracksInBatchesOf400) {
    // With 1000 tracks the newest batch is 601..1000, followed by 1..400 and then 401..800, which
    // overlaps 601..800. With 401 tracks the batches are 2..401 and then 1..400.
    const std::vector<std::pair<int, Ranges>> cases{
        {250, {{1, 250}}},
        {401, {{2, 401}, {1, 400}}},
        {1000, {{601, 1000}, {1, 400}, {401, 800}}},
    };
    for (const auto& [count, ranges] : cases) {
        music.setLibrary(library(count));
        music.clearScripts();
        service->clearCaches();
        const AlbumPage page = libraryPage(0, 10000);
        EXPECT_EQ(music.batchRanges(), ranges) << count;
        // Positions read twice near the end of the scan add no album twice.
        EXPECT_EQ(page.albums.size(), count);
        const QStringList found = titles(page.albums);
        EXPECT_EQ(QSet<QString>(found.begin(), found.end()).size(), count);
        EXPECT_FALSE(page.hasMore);
    }
}

TEST_F(LibraryScanTest, FirstPageRestartsOnlyWhenTheTrackCountChanged) {
    music.setLibrary(library(250));
    libraryPage(0, 40);

    music.clearScripts();
    const AlbumPage unchanged = libraryPage(0, 40);
    // With the count unchanged, the first page is served from the earlier scan after one count
    // script.
    EXPECT_EQ(music.scripts(), QStringList{MusicAppScripts::countLibraryTracks()});
    EXPECT_EQ(unchanged.albums.size(), 40);
    EXPECT_TRUE(unchanged.hasMore);

    music.appendToLibrary({FakeMusicApp::Track{QStringLiteral("New"),
                                               QStringLiteral("Fresh"),
                                               QStringLiteral("Someone"),
                                               {},
                                               QStringLiteral("N1")}});
    music.clearScripts();
    const AlbumPage changed = libraryPage(0, 300);
    EXPECT_EQ(music.countScripts(), 2); // the staleness check, then the new scan's count
    // The added track makes 251, so the restarted scan reads 1..251 in a single batch.
    EXPECT_EQ(music.batchRanges(), (Ranges{{1, 251}}));
    EXPECT_TRUE(titles(changed.albums).contains(QStringLiteral("Fresh")));
}

TEST_F(LibraryScanTest, AFailingBatchIsHalvedDownToTheUnreadableTrack) {
    music.setLibrary(library(400));
    // Reading position 150 fails. Its batch is split in halves until 150 is read alone and
    // dropped, which leaves 399 albums.
    music.setUnreadablePositions({150});
    const AlbumPage page = libraryPage(0, 1000);
    EXPECT_EQ(page.albums.size(), 399);
    EXPECT_FALSE(titles(page.albums).contains(QStringLiteral("Album 150")));
    EXPECT_EQ(music.singleTrackPositions(), QList<qint64>{150});
    // About two scripts per level of halving.
    EXPECT_LE(music.batchRanges().size(), 2 * 9 + 1);
    EXPECT_FALSE(page.hasMore);
}

TEST_F(LibraryScanTest, OrdersByLastPlayedAndKeepsUnplayedInDiscoveryOrder) {
    // Album 4 leads with its latest play at 300, then Album 5 at 200 and Album 1 at 100. Unplayed
    // albums follow in the order the scan found them.
    QList<FakeMusicApp::Track> tracks = library(12, 2); // Album 1 .. Album 6
    tracks[1].playedSeconds = 100;                      // Album 1
    tracks[6].playedSeconds = 50;                       // Album 4
    tracks[7].playedSeconds = 300;                      // Album 4, its latest play
    tracks[8].playedSeconds = 200;                      // Album 5
    music.setLibrary(tracks);
    const AlbumPage page = libraryPage(0, 40);
    EXPECT_EQ(titles(page.albums),
              (QStringList{"Album 4", "Album 5", "Album 1", "Album 2", "Album 3", "Album 6"}));
}

TEST_F(LibraryScanTest, PagesScanOnlyAsFarAsTheyNeed) {
    // The newest batch 601..1000 holds Albums 61..100, exactly one page of 40. The second page
    // therefore needs batch 1..400 and begins at Album 1.
    music.setLibrary(library(1000, 10)); // 100 albums, 40 in each full batch
    const AlbumPage first = libraryPage(0, 40);
    EXPECT_EQ(music.batchRanges(), (Ranges{{601, 1000}}));
    EXPECT_EQ(first.albums.size(), 40);
    EXPECT_TRUE(first.hasMore);

    const AlbumPage second = libraryPage(40, 40);
    EXPECT_EQ(music.batchRanges(), (Ranges{{601, 1000}, {1, 400}}));
    EXPECT_EQ(second.albums.size(), 40);
    EXPECT_EQ(second.albums.front().title, QStringLiteral("Album 1"));
    EXPECT_TRUE(second.hasMore);

    const AlbumPage rest = libraryPage(80, 40);
    // Only 20 albums remain past offset 80, and an offset past the end gives an empty page.
    EXPECT_EQ(rest.albums.size(), 20);
    EXPECT_FALSE(rest.hasMore);
    EXPECT_TRUE(libraryPage(200, 40).albums.isEmpty());
}

TEST_F(LibraryScanTest, ACompleteScanPagesWithoutScripts) {
    music.setLibrary(library(60));
    libraryPage(0, 100);
    music.clearScripts();
    const AlbumPage page = libraryPage(40, 40);
    EXPECT_EQ(page.albums.size(), 20);
    EXPECT_FALSE(page.hasMore);
    // Unlike the first page, this page at offset 40 sends no script at all once the scan is
    // complete.
    EXPECT_TRUE(music.scripts().isEmpty());
}

TEST_F(LibraryScanTest, AnEmptyLibraryCannotBeRead) {
    music.setLibrary({});
    EXPECT_EQ(failureOf(service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40)),
              QStringLiteral("Couldn't read your Apple Music library."));
}

// The Music app quitting or timing out mid-scan leaves the unread positions for a later page
// instead of counting them as scanned.
TEST_F(LibraryScanTest, AnAppThatStopsAnsweringLeavesTheRestUnread) {
    // Each pass resets the fake app and the service's caches, so quitting and timing out start
    // from the same state.
    for (const bool quits : {true, false}) {
        music.setLibrary(library(1000));
        music.setRunning(true);
        service->clearCaches();
        music.clearScripts();
        if (quits)
            music.quitAfter(2); // the count and the first batch
        else
            music.timeOutAfter(2);

        const AlbumPage cut = libraryPage(0, 10000);
        EXPECT_EQ(cut.albums.size(), 400);
        EXPECT_TRUE(cut.hasMore);
        // A stopped app leaves batch 1..400 unsplit and triggers no single-track reads, unlike an
        // unreadable track.
        EXPECT_EQ(music.batchRanges(), (Ranges{{601, 1000}, {1, 400}})); // no halving
        EXPECT_TRUE(music.singleTrackPositions().isEmpty());

        music.setRunning(true);
        const AlbumPage whole = libraryPage(0, 10000);
        EXPECT_EQ(whole.albums.size(), 1000) << "quits: " << quits;
        EXPECT_FALSE(whole.hasMore);
        // Once the rest has been read, the recorded count matches the library again.
        EXPECT_TRUE(runTask(service->checkLibraryUnchanged()));
    }
}

TEST_F(LibraryScanTest, OverlappingRequestsReadEachBatchOnce) {
    music.setLibrary(library(1000));
    // Holding makes the fake app keep each script unanswered until it is released, so both
    // requests are in flight together.
    music.setHolding(true);
    TaskProbe<AlbumPage> first(
        service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 10000));
    TaskProbe<AlbumPage> second(
        service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return music.heldCount() > 0; }));
    // Both requests read the scan state in turn on the cache queue: by this turn of the event
    // loop the second one has reached the batch too.
    bool turned = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { turned = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }));
    // The second request waits for the first one's batch instead of reading the same range.
    EXPECT_EQ(music.heldCount(), 1);

    music.setHolding(false);
    music.release();
    ASSERT_TRUE(waitUntilDone(first));
    ASSERT_TRUE(waitUntilDone(second));
    // Both requests are served by one count script and one pass over the batches.
    EXPECT_EQ(music.countScripts(), 1);
    EXPECT_EQ(music.batchRanges(), (Ranges{{601, 1000}, {1, 400}, {401, 800}}));
    EXPECT_EQ(first.get().albums.size(), 1000);
    EXPECT_EQ(second.get().albums.size(), 1000);
}

TEST_F(LibraryScanTest, AClosedAppIsStartedOnlyBeforeAnythingWasScanned) {
    music.setLibrary(library(1000, 10));
    music.setRunning(false);
    const AlbumPage first = libraryPage(0, 40);
    // Nothing was scanned yet, so the closed app is launched once.
    EXPECT_EQ(music.launches(), 1);
    EXPECT_EQ(first.albums.size(), 40);

    music.setRunning(false);
    music.clearScripts();
    // After a partial scan, a closed app is not launched. The page returns the 40 albums already
    // read, reports no more, and the unchanged check returns false without any script.
    const AlbumPage closed = libraryPage(0, 80);
    EXPECT_TRUE(music.scripts().isEmpty());
    EXPECT_EQ(music.launches(), 1);
    EXPECT_EQ(closed.albums.size(), 40);
    EXPECT_FALSE(closed.hasMore);
    EXPECT_FALSE(runTask(service->checkLibraryUnchanged()));
    EXPECT_TRUE(music.scripts().isEmpty());
}

TEST_F(LibraryScanTest, ClearCachesStartsANewScanAndRemovesTheTrackFile) {
    music.setLibrary(library(250));
    libraryPage(0, 40);
    service->pruneTrackCache({});
    EXPECT_TRUE(runTask(service->checkLibraryUnchanged()));
    // Waits for the track file to be written so that its existence can be asserted.
    service->waitForTrackFile();
    ASSERT_TRUE(QFile::exists(service->trackCacheFile()));
    service->clearCaches();
    EXPECT_FALSE(QFile::exists(service->trackCacheFile()));
    EXPECT_FALSE(runTask(service->checkLibraryUnchanged()));

    music.clearScripts();
    libraryPage(40, 40);
    // After the reset, even a page at offset 40 starts a fresh scan: one count script and the
    // batch 1..250.
    EXPECT_EQ(music.countScripts(), 1);
    EXPECT_EQ(music.batchRanges(), (Ranges{{1, 250}}));
}

} // namespace

namespace {

// A batch read before clearCaches belongs to the forgotten scan and must not mark the new one
// complete.
TEST_F(LibraryScanTest, ABatchReadAcrossAResetIsDropped) {
    music.setLibrary(library(250));
    music.setHolding(true);
    TaskProbe<AlbumPage> page(
        service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
    // The first held script is the count. Releasing it lets the scan reach its batch.
    ASSERT_TRUE(QTest::qWaitFor([this] { return music.heldCount() == 1; })); // the count
    music.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return music.heldCount() > 0; }, 10000));
    ASSERT_EQ(music.batchRanges(), (Ranges{{1, 250}}));

    service->clearCaches();
    // The library shrinks to 100 while the old 1..250 batch is still held.
    music.setLibrary(library(100));
    music.setHolding(false);
    music.release();
    ASSERT_TRUE(waitUntilDone(page));

    // The new scan counted the library itself, so it can tell later whether it changed.
    EXPECT_EQ(music.countScripts(), 2);
    EXPECT_TRUE(runTask(service->checkLibraryUnchanged()));
    EXPECT_EQ(libraryPage(0, 1000).albums.size(), 100);
}

} // namespace
