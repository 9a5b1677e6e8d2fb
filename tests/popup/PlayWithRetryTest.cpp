/*
 * Tests playWithRetry. When the first play fails, it checks 300ms later whether the album plays
 * anyway; if not, it plays once more after another 500ms. Errors never reach the caller. Each row
 * gives a timeline of virtual times, the service calls expected by then and whether the task has
 * finished.
 */
#include "popup/PlayWithRetry.h"
#include "base/VirtualScheduler.h"
#include "fakes/FakeMusicService.h"
#include "model/MusicServiceError.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A point in virtual time with the full call log expected by then and whether the task has
// finished.
struct Step {
    Milliseconds at;
    QStringList calls;
    bool done;
};

TEST(PlayWithRetry, ChecksAndRetriesOnceAfterAFailure) {
    struct Row {
        const char* name;
        bool firstFails;
        bool playingAnyway;
        bool secondFails;
        QList<Step> timeline;
    };
    const QStringList play{"playAlbum"};
    const QStringList check{"playAlbum", "checkAlbumPlaying"};
    const QStringList retry{"playAlbum", "checkAlbumPlaying", "playAlbum"};
    // The retry comes at 800ms, 300ms after the failure and 500ms after the check.
    const Row rows[] = {
        {"plays at once", false, false, false, {{0ms, play, true}}},
        {"plays anyway",
         true,
         true,
         false,
         {{0ms, play, false}, {299ms, play, false}, {300ms, check, true}}},
        {"second attempt",
         true,
         false,
         false,
         {{300ms, check, false}, {799ms, check, false}, {800ms, retry, true}}},
        {"second attempt fails too", true, false, true, {{800ms, retry, true}}},
    };
    for (const Row& row : rows) {
        VirtualScheduler scheduler;
        FakeMusicService service;
        if (row.firstFails)
            service.ops.playAlbum.queueFailure(MusicServiceError::playbackFailed("first"));
        // Queued after the first failure, so this one answers the retry.
        if (row.secondFails)
            service.ops.playAlbum.queueFailure(MusicServiceError::playbackFailed("second"));
        service.ops.checkAlbumPlaying.setResult(row.playingAnyway);
        Album album;
        album.id = "a1";

        TaskProbe<void> probe(playWithRetry(
            scheduler, [&] { return service.playAlbum(album); },
            [&] { return service.checkAlbumPlaying(album); }));
        Milliseconds now{0};
        for (const Step& step : row.timeline) {
            // Advances by the gap from the previous step, so `at` stays absolute.
            scheduler.advance(step.at - now);
            now = step.at;
            EXPECT_EQ(service.callLog(), step.calls) << row.name << " at " << now.count();
            EXPECT_EQ(probe.done(), step.done) << row.name << " at " << now.count();
        }
        // Even when both attempts fail, the task ends without a failure.
        EXPECT_FALSE(probe.failed()) << row.name << ": errors are dropped";
    }
}

TEST(PlayWithRetry, AHeldPlayKeepsItRunningUntilTheServiceAnswers) {
    VirtualScheduler scheduler;
    FakeMusicService service;
    // A held play never answers by itself; playWithRetry sets no time limit of its own, so a
    // minute passes without it finishing.
    service.ops.playAlbum.hold();
    Album album;
    album.id = "a1";
    TaskProbe<void> probe(playWithRetry(
        scheduler, [&] { return service.playAlbum(album); },
        [&] { return service.checkAlbumPlaying(album); }));
    scheduler.advance(1min);
    EXPECT_FALSE(probe.done());
    // The service's own time limit ends the call as a failure.
    service.ops.playAlbum.fail(MusicServiceError::playbackFailed("timed out"));
    // 300ms for the check, then 500ms until the second play, which is held as well.
    scheduler.advance(300ms);
    scheduler.advance(500ms);
    ASSERT_EQ(service.ops.playAlbum.waitingCount(), 1);
    service.ops.playAlbum.fail(MusicServiceError::playbackFailed("timed out"));
    EXPECT_TRUE(probe.done());
    EXPECT_FALSE(probe.failed());
}

} // namespace
