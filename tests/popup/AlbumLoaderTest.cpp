/*
 * Tests AlbumLoader through the popup view model fixture. The stored snapshot is read off the
 * creating thread, and its result is kept only if nothing was reset and neither service nor source
 * changed meanwhile. The loading and error properties emit only on real changes. A QueueHold on
 * snapshots keeps the snapshot read pending until released, so each test can act while the read is
 * still outstanding.
 */
#include "PopupViewModelFixture.h"
#include "model/MusicServiceError.h"

#include "support/QueueHold.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class SnapshotReadTest : public PopupViewModelFixture {};

TEST_F(SnapshotReadTest, CreationLeavesTheReadToAnotherThread) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    QueueHold hold(snapshots);
    createWithoutWaiting();
    EXPECT_TRUE(hold.isHeld()) << "the creation waited for the snapshot";
    EXPECT_TRUE(model->loader()->isReadingSnapshot());
    EXPECT_TRUE(model->albums().isEmpty());

    // The spy is attached only after creation, so it counts the single signal the release
    // produces.
    QSignalSpy read(model->loader(), &AlbumLoader::snapshotRead);
    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() == 1; }));
    EXPECT_FALSE(model->loader()->isReadingSnapshot());
    EXPECT_EQ(idsOnShow(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(model->position(), 0);
}

TEST_F(SnapshotReadTest, AShowWhileTheReadRunsShowsItsAlbumsAtOnce) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    // With the service's album load held, albums seen right after prepareForShow can only come
    // from the snapshot.
    appleMusic().ops.loadAlbums.hold();
    // Released from another thread while the show waits for it.
    QueueHold hold(snapshots, 200ms);
    createWithoutWaiting();
    QSignalSpy read(model->loader(), &AlbumLoader::snapshotRead);
    // prepareForShow waits for the pending read instead of showing an empty list, and the read
    // still announces itself once.
    model->prepareForShow();
    EXPECT_EQ(idsOnShow(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_FALSE(model->loader()->isReadingSnapshot());
    EXPECT_EQ(read.count(), 1);
}

TEST_F(SnapshotReadTest, ReadyingTheFirstShowWhileTheReadRunsLoadsItsCoversOnceItIsIn) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::red);
    appleMusic().ops.loadArtwork.setResult(cover);
    QueueHold hold(snapshots);
    createWithoutWaiting();
    model->prepareFirstShow();
    EXPECT_TRUE(hold.isHeld()) << "readying the first show read the snapshot on this thread";
    // No cover is asked for while the snapshot is still unread.
    EXPECT_EQ(appleMusic().ops.loadArtwork.callCount(), 0);

    hold.release();
    // Advances the fake scheduler in 10 ms steps until one cover load per snapshot album, three in
    // all, has been made.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        scheduler.advance(10ms);
        return appleMusic().ops.loadArtwork.callCount() == 3;
    })) << appleMusic().ops.loadArtwork.callCount();
}

TEST_F(SnapshotReadTest, AReadAskedForUnderOtherSettingsIsDropped) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"reset", [this] { model->resetForReload(); }},
        {"other service", [this] { settings.setMusicServiceKind(K::spotify); }},
        {"other source", [this] { settings.setShowOnOpen(Source::likedSongs); }},
    };
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are restored each round, since earlier cases switch the service or the source.
        settings.setMusicServiceKind(K::appleMusic);
        settings.setShowOnOpen(Source::recentlyPlayed);
        QueueHold hold(snapshots);
        createWithoutWaiting();
        c.change();
        hold.release();
        waitForSnapshotRead();
        // The change came after the read was asked for, so its result is dropped and nothing
        // shows.
        EXPECT_TRUE(model->albums().isEmpty());
    }
}

class AlbumLoaderTest : public PopupViewModelFixture {};

TEST_F(AlbumLoaderTest, LoadingAndItsErrorAnnounceOnlyRealChanges) {
    create();
    QSignalSpy loading(model->loader(), &AlbumLoader::isLoadingChanged);
    QSignalSpy errors(model->loader(), &AlbumLoader::loadErrorChanged);
    appleMusic().ops.loadAlbums.setFailure(MusicServiceError::sourceUnavailable("offline"));
    model->prepareForShow();
    runPosted();
    ASSERT_EQ(model->loader()->loadError(), "offline");
    EXPECT_EQ(loading.count(), 2) << "on while the empty list loads, off after the failure";
    EXPECT_EQ(errors.count(), 1);

    model->prepareForShow(); // clears the error, then fails the same way
    runPosted();
    // The second show adds two error signals, one for clearing and one for setting the same
    // failure again: 1 + 2 = 3.
    EXPECT_EQ(errors.count(), 3);
    loading.clear();
    errors.clear();
    model->loader()->clearLoadError();
    model->loader()->clearLoadError();
    EXPECT_EQ(errors.count(), 1) << "a second clear changes nothing";
    EXPECT_EQ(loading.count(), 0);
}

} // namespace
