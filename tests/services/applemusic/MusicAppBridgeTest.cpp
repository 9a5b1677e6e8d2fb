/*
 * Tests which of the bridge's script runners launch Music, reach it and log a failure. Each table
 * row pairs a runner with whether Music is running and whether scripts time out. Every row runs on
 * a fresh scheduler, fake app and bridge while the log is captured.
 */
#include "services/applemusic/MusicAppBridge.h"
#include "base/VirtualScheduler.h"
#include "fakes/FakeMusicApp.h"
#include "services/applemusic/MusicAppScripts.h"
#include "support/LogCapture.h"
#include "support/TaskRunner.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Only a gated script that reached the Music app reports its failure in the log; the gate itself,
// the play script and the artwork data are quiet.
TEST(MusicAppBridgeTest, OnlyAGatedScriptThatReachedTheAppLogsItsFailure) {
    using Run = std::function<bool(MusicAppBridge&)>; // whether the run succeeded
    const QString count = MusicAppScripts::countLibraryTracks();
    const Run gated = [&count](MusicAppBridge& bridge) {
        return runTask(bridge.runGatedScript(count, false)).ok();
    };
    const Run forced = [&count](MusicAppBridge& bridge) {
        return runTask(bridge.runGatedScript(count, true)).ok();
    };
    const Run starting = [&count](MusicAppBridge& bridge) {
        return runTask(bridge.runStartingMusic(count)).ok();
    };
    const Run data = [](MusicAppBridge& bridge) {
        return runTask(bridge.runDataScript(MusicAppScripts::artworkByDatabaseID(1))).ok();
    };
    struct Case {
        const char* name;
        Run run;
        bool running;
        bool timesOut;
        bool succeeds;
        int reached; // scripts the app received
        int launches;
        int logged;
    };
    // A plain gated run on a closed app sends nothing. Forcing it launches Music once and then
    // sends the script. A timeout is logged only for the two gated rows, never for the
    // starting-Music or data runners.
    const std::vector<Case> cases{
        {"gated, closed", gated, false, false, false, 0, 0, 0},
        {"gated, times out", gated, true, true, false, 1, 0, 1},
        {"forced, closed", forced, false, false, true, 1, 1, 0},
        {"forced, times out", forced, false, true, false, 1, 1, 1},
        {"starting Music, times out", starting, false, true, false, 1, 1, 0},
        {"data, times out", data, true, true, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScheduler scheduler;
        FakeMusicApp music(scheduler);
        MusicAppBridge bridge(music, music);
        music.setRunning(c.running);
        if (c.timesOut)
            music.timeOutAfter(0);
        LogCapture log;
        EXPECT_EQ(c.run(bridge), c.succeeds);
        EXPECT_EQ(music.scripts().size(), c.reached);
        EXPECT_EQ(music.launches(), c.launches);
        // Each logged failure must carry the timeout error text, so a line logged for some other
        // failure would not satisfy the row.
        const QStringList failures = log.lines(QStringLiteral("AppleScript failed: "));
        EXPECT_EQ(failures.size(), c.logged);
        for (const QString& line : failures)
            EXPECT_TRUE(line.contains(QStringLiteral("AppleEvent timed out. (-1712)")))
                << line.toStdString();
    }
}

} // namespace
