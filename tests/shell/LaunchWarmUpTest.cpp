/*
 * Tests LaunchWarmUp, which checks the stored album snapshot for the current music service. When
 * that snapshot is missing, damaged, empty or made for other settings, it authorizes, loads the
 * first page of albums and saves it. FakeServiceSet supplies the services and settings, whose
 * operations can be scripted to return, fail or hold until resolved. AlbumMetadataCache keeps
 * snapshots in files under a temporary directory and does its work on its own queue. runTask
 * drives a warm-up to completion, while TaskProbe lets a test look at a run still in progress.
 */
#include "shell/LaunchWarmUp.h"

#include "base/VirtualScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "model/AlbumMetadataCache.h"
#include "model/MusicServiceError.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "support/QueueHold.h"
#include "support/TaskRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Snapshot = AlbumMetadataCache::Snapshot;

// Albums built here differ only by id, so list comparisons come down to ids.
Album album(const QString& id) {
    return Album{id, "T", "A", std::nullopt, id, std::nullopt, std::nullopt, std::nullopt};
}

class LaunchWarmUpFixture : public ::testing::Test, protected FakeServiceSet {
protected:
    LaunchWarmUpFixture() {
        // The appleMusic first page holds two albums and the spotify page one, so a saved snapshot
        // shows which service was loaded.
        appleMusic->ops.loadAlbums.setResult(AlbumPage{{album("a|1"), album("a|2")}, true});
        spotify->ops.loadAlbums.setResult(AlbumPage{{album("s1")}, false});
    }

    // Builds a snapshot stamped with the scheduler's current time, with no service and version 1.
    Snapshot stored(QList<Album> albums, ShowOnOpenSource source,
                    std::optional<QString> playlistID = std::nullopt) {
        return Snapshot{source,       playlistID, std::move(albums), scheduler.currentDateTime(),
                        std::nullopt, 1};
    }

    QTemporaryDir home;
    // home is declared first so its paths exist when the cache is built. warmUp, declared last,
    // receives the cache and the scheduler.
    AlbumMetadataCache snapshots{AppPaths{home.filePath("Pendrel"), home.filePath("config")}};
    VirtualScheduler scheduler;
    LaunchWarmUp warmUp{services, settings, snapshots, scheduler};
};

} // namespace

TEST_F(LaunchWarmUpFixture, SkipsWhenTheStoredSnapshotFitsAndHoldsAlbums) {
    // A recentlyPlayed snapshot with one album fits the settings as FakeServiceSet starts them. So
    // the run makes no call at all on the appleMusic fake, not even authorization.
    snapshots.save(stored({album("a|0")}, ShowOnOpenSource::recentlyPlayed));
    runTask(warmUp.run());
    EXPECT_TRUE(appleMusic->callLog().isEmpty());
}

TEST_F(LaunchWarmUpFixture, ChecksTheStoredSnapshotWithoutHoldingThisThread) {
    snapshots.save(stored({album("a|0")}, ShowOnOpenSource::recentlyPlayed));
    // Holding the cache's queue stalls the snapshot check. The run must wait there rather than
    // block the test thread, and it completes once released.
    QueueHold hold(snapshots);
    TaskProbe<void> run(warmUp.run());
    EXPECT_TRUE(hold.isHeld()) << "the warm-up waited for the snapshot";
    EXPECT_FALSE(run.done());
    hold.release();
    ASSERT_TRUE(waitUntilDone(run));
    EXPECT_TRUE(appleMusic->callLog().isEmpty());
}

TEST_F(LaunchWarmUpFixture, ADamagedSnapshotCountsAsNone) {
    const QByteArray album = R"({"id":"a|0","title":"T","artist":"A")";
    const QByteArray damaged[] = {
        album + R"(,"groupingKey":"a|0","artworkURL":"http://[::1"})",
        album + "}",
    };
    // Each round writes a damaged file and expects a reload. That reload saves a fresh snapshot,
    // which the next round then overwrites.
    for (const QByteArray& albumText : damaged) {
        SCOPED_TRACE(albumText.toStdString());
        // On the queue, after the save of the round before.
        const bool written = snapshots
                                 .afterQueuedWork([&] {
                                     // Writes one album into an otherwise complete snapshot file;
                                     // the round only means something if the write succeeds.
                                     QFile file(snapshots.fileURL(MusicServiceKind::appleMusic));
                                     return file.open(QIODevice::WriteOnly) &&
                                            file.write(R"({"source":"recentlyPlayed","savedAt":1,)"
                                                       R"("version":1,"albums":[)" +
                                                       albumText + "]}") > 0;
                                 })
                                 .result();
        ASSERT_TRUE(written);
        appleMusic->ops.loadAlbums.clearCalls();
        runTask(warmUp.run());
        // A damaged file counts as no snapshot, so each round loads exactly once.
        EXPECT_EQ(appleMusic->ops.loadAlbums.callCount(), 1);
    }
}

TEST_F(LaunchWarmUpFixture, LoadsTheFirstPageAndSavesIt) {
    const struct {
        const char* name;
        std::optional<Snapshot> before;
        ShowOnOpenSource showOnOpen;
        QString playlistID;
    } cases[] = {
        {"nothing stored", std::nullopt, ShowOnOpenSource::recentlyPlayed, ""},
        {"fits but empty", stored({}, ShowOnOpenSource::recentlyPlayed),
         ShowOnOpenSource::recentlyPlayed, ""},
        {"another playlist", stored({album("a|0")}, ShowOnOpenSource::dedicatedPlaylist, "old"),
         ShowOnOpenSource::dedicatedPlaylist, "new"},
        {"another source", stored({album("a|0")}, ShowOnOpenSource::likedSongs),
         ShowOnOpenSource::recentlyPlayed, "p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round, since the previous round's save would otherwise fit.
        snapshots.clear();
        if (c.before)
            snapshots.save(*c.before);
        settings.setShowOnOpen(c.showOnOpen);
        settings.setDedicatedPlaylistID(c.playlistID);
        appleMusic->ops.loadAlbums.clearCalls();

        runTask(warmUp.run());
        ASSERT_EQ(appleMusic->ops.loadAlbums.callCount(), 1);
        // The first page is requested with the chosen source and playlist id, then 0 and 40 as the
        // last two arguments.
        EXPECT_EQ(appleMusic->ops.loadAlbums.lastCall(),
                  std::make_tuple(c.showOnOpen, std::optional<QString>(c.playlistID), qint64(0),
                                  qint64(40)));
        // The saved snapshot records the settings the load used, both albums, the scheduler's time
        // and the appleMusic service.
        EXPECT_EQ(snapshots.load(MusicServiceKind::appleMusic),
                  (Snapshot{c.showOnOpen,
                            c.playlistID,
                            {album("a|1"), album("a|2")},
                            scheduler.currentDateTime(),
                            MusicServiceKind::appleMusic,
                            1}));
    }
}

TEST_F(LaunchWarmUpFixture, FailsSilentlyLeavingTheStoredSnapshot) {
    const Snapshot before = stored({album("a|0")}, ShowOnOpenSource::likedSongs);
    snapshots.save(before);
    // Round one fails at authorization and round two at the load. loadAlbums ends with one call,
    // showing the authorization failure stopped before loading. Neither round throws or changes
    // the stored snapshot.
    for (const bool authorizationFails : {true, false}) {
        SCOPED_TRACE(authorizationFails);
        if (authorizationFails)
            appleMusic->ops.ensureAuthorized.queueFailure(MusicServiceError::notAuthorized());
        else
            appleMusic->ops.loadAlbums.queueFailure(MusicServiceError::sourceUnavailable("x"));
        EXPECT_NO_THROW(runTask(warmUp.run()));
        EXPECT_EQ(snapshots.load(MusicServiceKind::appleMusic), before);
    }
    EXPECT_EQ(appleMusic->ops.loadAlbums.callCount(), 1);
}

TEST_F(LaunchWarmUpFixture, ASwitchBetweenTheCallsGoesToTheNewService) {
    // Authorization is held so the service can change after it was requested but before albums
    // load. Resolving lets the run finish at once, and both the load and the save then go to
    // spotify.
    appleMusic->ops.ensureAuthorized.hold();
    TaskProbe<void> run(warmUp.run());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appleMusic->ops.ensureAuthorized.callCount() == 1; }));
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    appleMusic->ops.ensureAuthorized.resolve();
    ASSERT_TRUE(run.done());
    EXPECT_EQ(appleMusic->ops.loadAlbums.callCount(), 0);
    EXPECT_EQ(spotify->ops.loadAlbums.callCount(), 1);
    const auto saved = snapshots.load(MusicServiceKind::spotify);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->service, MusicServiceKind::spotify);
    EXPECT_EQ(saved->albums, QList<Album>{album("s1")});
}

TEST_F(LaunchWarmUpFixture, SavesNothingWhenTheSettingsChangeDuringTheLoad) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"service", [this] { settings.setMusicServiceKind(MusicServiceKind::spotify); }},
        {"source", [this] { settings.setShowOnOpen(ShowOnOpenSource::likedSongs); }},
        {"playlist", [this] { settings.setDedicatedPlaylistID("other"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are restored each round. loadsBefore is read first because call counts
        // accumulate across rounds.
        settings.setMusicServiceKind(MusicServiceKind::appleMusic);
        settings.setShowOnOpen(ShowOnOpenSource::dedicatedPlaylist);
        settings.setDedicatedPlaylistID("p");
        appleMusic->ops.loadAlbums.hold();
        const qsizetype loadsBefore = appleMusic->ops.loadAlbums.callCount();
        TaskProbe<void> run(warmUp.run());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return appleMusic->ops.loadAlbums.callCount() == loadsBefore + 1; }));
        // Changing the service, source or playlist while the load is held makes the run drop the
        // result, so neither service gets a snapshot.
        c.change();
        appleMusic->ops.loadAlbums.resolve(AlbumPage{{album("a|1")}, false});
        ASSERT_TRUE(run.done());
        EXPECT_FALSE(snapshots.load(MusicServiceKind::appleMusic));
        EXPECT_FALSE(snapshots.load(MusicServiceKind::spotify));
    }
}
