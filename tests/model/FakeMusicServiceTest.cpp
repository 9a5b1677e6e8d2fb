/*
 * Tests the fake music service that other tests depend on. Every call records its arguments per op
 * and its name in a shared call log. An op answers queued results in order, then its standing
 * result. Held calls wait until the test resolves or fails them, oldest first, and any still held
 * fail with CancelledError when the fake is destroyed.
 */
#include "fakes/FakeMusicService.h"
#include "model/MusicServiceError.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

namespace {

Album album(const char* id) {
    return Album{id, "t", "a", std::nullopt, id, std::nullopt, std::nullopt, std::nullopt};
}

// Only Error subclasses are caught; any other exception propagates and fails the test.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.description();
    }
}

TEST(FakeMusicService, RecordsEveryCallWithItsArguments) {
    FakeMusicService service;
    runTask(service.loadAlbums(ShowOnOpenSource::dedicatedPlaylist, QString("p1"), 40, 40));
    runTask(service.forceLoadTracks(album("x"), true));
    service.pruneTrackCache({"x"});
    service.clearCaches();

    EXPECT_EQ(service.ops.loadAlbums.lastCall(),
              std::make_tuple(ShowOnOpenSource::dedicatedPlaylist, std::optional<QString>("p1"),
                              qint64(40), qint64(40)));
    EXPECT_EQ(service.ops.forceLoadTracks.lastCall(), std::make_tuple(album("x"), true));
    EXPECT_EQ(service.ops.pruneTrackCache.lastCall(), std::make_tuple(QSet<QString>{"x"}));
    // The log keeps call order across ops, including those with no result such as pruneTrackCache.
    EXPECT_EQ(service.callLog(),
              (QStringList{"loadAlbums", "forceLoadTracks", "pruneTrackCache", "clearCaches"}));
}

TEST(FakeMusicService, AnswersQueuedThenStandingResults) {
    FakeMusicService service;
    // With nothing set, the op answers with an empty optional.
    EXPECT_EQ(runTask(service.fetchNowPlayingAlbumID()), std::nullopt);

    service.ops.fetchNowPlayingAlbumID.setResult(QString("standing"));
    service.ops.fetchNowPlayingAlbumID.queueResult(QString("first"));
    service.ops.fetchNowPlayingAlbumID.queueFailure(MusicServiceError::albumUnavailable());
    // The queued success and then the queued failure are used up in order; only then does the
    // standing result answer.
    EXPECT_EQ(runTask(service.fetchNowPlayingAlbumID()), "first");
    EXPECT_THROW(runTask(service.fetchNowPlayingAlbumID()), MusicServiceError);
    EXPECT_EQ(runTask(service.fetchNowPlayingAlbumID()), "standing");

    service.ops.playAlbum.setFailure(MusicServiceError::playbackFailed("no device"));
    // Without hold the failure is delivered at once, so the probe has already failed when it is
    // checked.
    TaskProbe<void> play(service.playAlbum(album("a")));
    ASSERT_TRUE(play.failed());
    EXPECT_EQ(messageOf(play.error()), "no device");
}

TEST(FakeMusicService, HeldCallsCompleteWhenTheTestSaysOldestFirst) {
    FakeMusicService service;
    service.ops.loadTracks.hold();
    TaskProbe<QList<AlbumTrack>> first(service.loadTracks(album("a")));
    TaskProbe<QList<AlbumTrack>> second(service.loadTracks(album("b")));
    EXPECT_EQ(service.ops.loadTracks.callCount(), 2);
    EXPECT_EQ(service.ops.loadTracks.waitingCount(), 2);
    EXPECT_FALSE(first.done());

    const QList<AlbumTrack> tracks{{"1", "One", "a", 60, 1, 1, std::nullopt}};
    service.ops.loadTracks.resolve(tracks);
    ASSERT_TRUE(first.done());
    EXPECT_EQ(first.get(), tracks);
    EXPECT_FALSE(second.done());

    service.ops.loadTracks.fail(MusicServiceError::sourceUnavailable("gone"));
    ASSERT_TRUE(second.failed());
    EXPECT_EQ(messageOf(second.error()), "gone");
    // Resolving when no call is waiting is treated as a test error and throws logic_error.
    EXPECT_THROW(service.ops.loadTracks.resolve({}), std::logic_error);
}

TEST(FakeMusicService, CallsStillHeldFailAsCancelledWhenTheFakeGoes) {
    std::optional<TaskProbe<void>> play;
    {
        FakeMusicService service;
        service.ops.playAlbum.hold();
        play.emplace(service.playAlbum(album("a")));
        EXPECT_FALSE(play->done());
    }
    ASSERT_TRUE(play->failed());
    EXPECT_THROW(play->get(), CancelledError);
}

} // namespace
