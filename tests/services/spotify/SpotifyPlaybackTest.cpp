/*
 * Tests playback through Spotify Connect and reading what the desktop client is playing. To play,
 * the service first needs a device: a remembered ID from rig.defaults while the client is running,
 * or else an ID that readCluster picks from polled cluster replies. It then POSTs a transfer and a
 * play command to paths that carry the device ID at both ends. runOnVirtualTime drives the
 * coroutine over real sockets and advances the rig's scheduler whenever a timer is queued, so
 * polling and retry delays are measured in virtual time. Log lines are checked through captured
 * stdout, and the desktop fake counts activations, hides and player reads.
 */
#include "SpotifyServiceRig.h"
#include "services/spotify/SpotifyConnect.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

const QByteArray clusterPath = "/connect-state/v1/cluster";
// The device used when twenty cluster replies list none while the client is running.
const QString fallbackDevice = QStringLiteral("9d1b3f5a7c9e1d3b5f7a9c1e3d5b7f9a1c3e5d7b");

QByteArray commandPath(const QString& device) {
    // The same device goes in both the from and the to positions.
    return ("/connect-state/v1/player/command/from/" + device + "/to/" + device).toUtf8();
}
QByteArray transferPath(const QString& device) {
    return ("/connect-state/v1/connect/transfer/from/" + device + "/to/" + device).toUtf8();
}

QJsonObject json(const QByteArray& body) {
    // An invalid body or a non-object yields an empty object, so such bodies compare equal to each
    // other.
    return QJsonDocument::fromJson(body).object();
}

// Runs `task` over real sockets, moving virtual time on in small steps whenever it waits on it.
template <typename T> TaskProbe<T> runOnVirtualTime(SpotifyServiceRig& rig, QCoro::Task<T> task) {
    TaskProbe<T> probe(std::move(task));
    // Waits up to 2 s of real time for the task to finish or for a timer to be queued. Each queued
    // timer moves virtual time on by 100 ms, so a 500 ms poll delay takes five passes. The loop
    // stops when the task is done or when 2 s pass with no progress.
    while (QTest::qWaitFor([&] { return probe.done() || rig.scheduler.queuedCount() > 0; }, 2000) &&
           !probe.done())
        rig.scheduler.advance(100ms);
    return probe;
}

} // namespace

TEST(SpotifyConnect, TheClusterChoosesTheActiveDeviceThenThisComputerThenAComputer) {
    struct Case {
        const char* name;
        QByteArray reply;
        std::optional<QString> chosen;
        ClusterReading::Kind kind;
    };
    // Priority is the active device, then a device named like this computer, then the first
    // computer, then a lone device. A reply with only unusable devices still counts as
    // devicesListed but chooses nothing. An empty map, or one whose entries are not objects,
    // counts as noDevices. Anything that is not a JSON object counts as notJSON.
    const Case cases[] = {
        {"active device first",
         R"({"active_device_id":"tv1","devices":{"mac1":{"name":"Studio"}}})", "tv1",
         ClusterReading::Kind::devicesListed},
        {"named like this computer",
         R"({"devices":{"a1":{"name":"Den","type":"computer"},"b2":{"name":"Studio","type":"speaker"}}})",
         "b2", ClusterReading::Kind::devicesListed},
        {"first computer",
         R"({"devices":{"a1":{"name":"TV","type":"tv"},"b2":{"name":"Den","type":"computer"},"c3":{"type":"computer"}}})",
         "b2", ClusterReading::Kind::devicesListed},
        {"the only device", R"({"devices":{"s1":{"name":"Speaker","type":"speaker"}}})", "s1",
         ClusterReading::Kind::devicesListed},
        {"no usable device", R"({"devices":{"s1":{"type":"tv"},"s2":{"type":"tv"}}})", std::nullopt,
         ClusterReading::Kind::devicesListed},
        {"empty devices", R"({"devices":{}})", std::nullopt, ClusterReading::Kind::noDevices},
        {"a device that is not an object", R"({"devices":{"a":1}})", std::nullopt,
         ClusterReading::Kind::noDevices},
        {"not JSON", "<html>", std::nullopt, ClusterReading::Kind::notJSON},
        {"an array", "[1]", std::nullopt, ClusterReading::Kind::notJSON},
        // Identifiers go into paths: anything but letters and digits is no usable device.
        {"unusable active device", R"({"active_device_id":"../x","devices":{"ok1":{}}})", "ok1",
         ClusterReading::Kind::devicesListed},
        {"unusable named device",
         R"({"devices":{"a/b":{"name":"Studio"},"c d":{"type":"computer"}}})", std::nullopt,
         ClusterReading::Kind::devicesListed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "Studio" is the name this computer goes by for the name match.
        const ClusterReading reading = readCluster(c.reply, QStringLiteral("Studio"));
        EXPECT_EQ(reading.chosenDevice, c.chosen);
        EXPECT_EQ(reading.kind, c.kind);
    }
    // Devices are listed in map order as "id: name (type)", with ? for a missing name or type.
    EXPECT_EQ(readCluster(R"({"devices":{"a1":{"name":"N"},"b2":{"type":"computer"}}})", "Studio")
                  .deviceListLine,
              "cluster devices: a1: N (?), b2: ? (computer)");
}

TEST(SpotifyConnect, PlayingAnAlbumTransfersAndSendsThePlayCommand) {
    SpotifyServiceRig rig;
    // With the client running, the cluster is asked for a device.
    rig.desktop.running = true;
    const QString album = rig.addAlbum(5, "Record", {"First", "Second", "Third"});
    rig.server.route("GET", clusterPath,
                     FakeHttpReply::answer(200, R"({"devices":{"mac1":{"name":"Studio"}}})"));
    rig.server.route("POST", transferPath("mac1"), FakeHttpReply::answer(200, "moved"));
    rig.server.route("POST", commandPath("mac1"), FakeHttpReply::answer(200, "{\"ack\":1}"));
    // The service's log lines go to stdout; capturing them lets the test compare their order.
    testing::internal::CaptureStdout();
    rig.run(rig.service->playAlbum(spotifyAlbum(album, "Record")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Murrelow] cluster devices: mac1: Studio (?)\n"
              "[Murrelow] connect device: mac1\n"
              "[Murrelow] connect transfer ok: moved\n"
              "[Murrelow] connect play ok: {\"ack\":1}\n");

    const RecordedRequest transfer = rig.requestsTo(transferPath("mac1")).value(0);
    // The transfer asks the player to keep a paused state.
    EXPECT_EQ(json(transfer.body), json(R"({"transfer_options":{"restore_paused":"pause"}})"));
    EXPECT_EQ(transfer.header("Content-Type"), "application/json");
    // In order, the play starts at the album's first track, so its ID is derived from the same gid
    // the rig gave that track.
    const QString first = *base62ID(wire::gid(1, 5));
    const QByteArray expected =
        R"({"command":{"endpoint":"play","context":{"uri":"spotify:album:)" + album.toUtf8() +
        R"(","url":"context://spotify:album:)" + album.toUtf8() +
        R"(","metadata":{}},"play_origin":{"feature_identifier":"harmony","feature_version":"4.11.0-af0ef98"},"options":{"license":"on-demand","player_options_override":{"shuffling_context":false},"skip_to":{"track_uri":"spotify:track:)" +
        first.toUtf8() + R"("}}}})";
    // Both sides are parsed as JSON, so only the values matter, not key order or spacing.
    EXPECT_EQ(json(rig.requestsTo(commandPath("mac1")).value(0).body), json(expected));
    // The chosen device is stored, so later plays skip the cluster.
    EXPECT_EQ(rig.defaults.text(SpotifyInternalService::connectDeviceKey), "mac1");

    // The device is remembered: the next play asks no cluster.
    rig.run(rig.service->playTrack(spotifyAlbum(album, "Record"), trackNamed("t2", "Second")));
    // Still one cluster request: the remembered device is used.
    EXPECT_EQ(rig.requestsTo(clusterPath).size(), 1);
    const QJsonObject command = json(rig.requestsTo(commandPath("mac1")).value(1).body);
    EXPECT_EQ(command["command"]["options"]["skip_to"]["track_uri"], "spotify:track:t2");
}

TEST(SpotifyConnect, ShuffledAlbumsStartAnywhereAndSingleTracksPlayInTheirAlbum) {
    SpotifyServiceRig rig;
    rig.desktop.running = true;
    // A remembered device with the client running means no cluster request at all.
    rig.defaults.setValue(SpotifyInternalService::connectDeviceKey, QStringLiteral("mac1"));
    rig.server.route("POST", commandPath("mac1"), FakeHttpReply::answer(200));
    rig.server.route("POST", transferPath("mac1"), FakeHttpReply::answer(200));
    rig.settings.setPlaybackOrder(PlaybackOrder::shuffled);
    const QString album = rig.addAlbum(5, "Record", {"First", "Second", "Third"});
    QSet<QString> starts;
    // Twelve shuffled plays of a three-track album should not all start on the same track.
    for (int i = 0; i < 12; ++i)
        rig.run(rig.service->playAlbum(spotifyAlbum(album, "Record")));
    for (const RecordedRequest& request : rig.requestsTo(commandPath("mac1"))) {
        const QJsonObject command = json(request.body)["command"].toObject();
        EXPECT_TRUE(command["options"]["player_options_override"]["shuffling_context"].toBool());
        starts.insert(command["options"]["skip_to"]["track_uri"].toString());
    }
    EXPECT_GT(starts.size(), 1);
    EXPECT_TRUE(rig.requestsTo(clusterPath).isEmpty());

    rig.settings.setPlaybackOrder(PlaybackOrder::inOrder);
    const QString empty = rig.addAlbum(6, "Empty");
    // An album with no tracks is played with no skip_to at all.
    rig.run(rig.service->playAlbum(spotifyAlbum(empty, "Empty")));
    const QJsonObject plain = json(rig.requestsTo(commandPath("mac1")).constLast().body);
    EXPECT_FALSE(plain["command"].toObject()["options"].toObject().contains("skip_to"));

    rig.run(rig.service->playAlbum(singleTrack("t9", "alb9")));
    const QJsonObject single = json(rig.requestsTo(commandPath("mac1")).constLast().body);
    // A single-track album plays in its album's context, with skip_to naming the track.
    EXPECT_EQ(single["command"]["context"]["uri"], "spotify:album:alb9");
    EXPECT_EQ(single["command"]["options"]["skip_to"]["track_uri"], "spotify:track:t9");
}

TEST(SpotifyConnect, AClientThatDoesNotRunIsStartedPolledForAndHiddenAfterThePlay) {
    SpotifyServiceRig rig;
    // A remembered device is not trusted while the client is not running.
    rig.defaults.setValue(SpotifyInternalService::connectDeviceKey, QStringLiteral("old1"));
    // The route answers these three replies in turn: a body that is not JSON, then "{}", then a
    // reply listing new1.
    rig.server.route("GET", clusterPath,
                     {FakeHttpReply::answer(200, "starting"), FakeHttpReply::answer(200, "{}"),
                      FakeHttpReply::answer(200, R"({"devices":{"new1":{"type":"computer"}}})")});
    // A failed transfer is logged, and the play command is sent anyway.
    rig.server.route("POST", transferPath("new1"), FakeHttpReply::answer(500));
    // A reply body that cannot be shown is logged as ?.
    rig.server.route("POST", commandPath("new1"), FakeHttpReply::answer(200, "\xff"));
    testing::internal::CaptureStdout();
    const TaskProbe<void> play =
        runOnVirtualTime(rig, rig.service->playAlbum(spotifyAlbum("a", "A")));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(play.done());
    EXPECT_NO_THROW(play.get());
    // The client was not running, so it is started once.
    EXPECT_EQ(rig.desktop.activations, 1);
    EXPECT_EQ(rig.requestsTo(clusterPath).size(), 3);
    // Three polls with two 500 ms waits between them end at 1000 ms.
    EXPECT_EQ(rig.scheduler.now(), 1000ms);
    EXPECT_EQ(log, "[Murrelow] cluster response was not JSON, retrying\n"
                   "[Murrelow] cluster devices: new1: ? (computer)\n"
                   "[Murrelow] connect device: new1\n"
                   "[Murrelow] connect transfer failed: Spotify didn't accept that request "
                   "(500) at /connect-state/v1/connect/transfer/from/new1/to/new1.\n"
                   "[Murrelow] connect play ok: ?\n");
    // The client started for this play is hidden once after the command.
    EXPECT_EQ(rig.desktop.hideCount, 1);
    // The newly found device replaces the remembered one.
    EXPECT_EQ(rig.defaults.text(SpotifyInternalService::connectDeviceKey), "new1");
}

TEST(SpotifyConnect, TwentyRepliesWithoutADeviceEndInTheFallbackOrTheMessage) {
    for (const bool startsRunning : {true, false}) {
        SCOPED_TRACE(startsRunning);
        SpotifyServiceRig rig;
        rig.desktop.running = !startsRunning; // started below, or never found
        rig.server.route("POST", transferPath(fallbackDevice), FakeHttpReply::answer(200));
        rig.server.route("POST", commandPath(fallbackDevice), FakeHttpReply::answer(200));
        // Virtual time of each cluster request, to check the 500 ms polling rhythm.
        QList<Milliseconds> polled;
        rig.server.routeTo(
            "GET", clusterPath, [&rig, &polled, startsRunning](const RecordedRequest&) {
                polled.append(rig.scheduler.now());
                // When startsRunning is false, the client is found running at first, so it is not
                // started, and it then disappears during the polling.
                if (!startsRunning) // running at first, so not started; gone by the end
                    rig.desktop.running = false;
                return FakeHttpReply::answer(200, R"({"devices":{}})");
            });
        testing::internal::CaptureStdout();
        const TaskProbe<void> play =
            runOnVirtualTime(rig, rig.service->playAlbum(spotifyAlbum("a", "A")));
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(play.done());
        // Polls run at 0, 500, …, 9500 ms, twenty in all.
        ASSERT_EQ(polled.size(), 20);
        for (qsizetype i = 0; i < polled.size(); ++i)
            EXPECT_EQ(polled[i], i * 500ms);
        // The 20th reply is waited out too before the decision.
        EXPECT_EQ(rig.scheduler.now(), 10s);
        if (startsRunning) {
            EXPECT_NO_THROW(play.get());
            // The retry message is logged once, not once per poll.
            EXPECT_EQ(log, "[Murrelow] cluster has no devices yet, retrying\n"
                           "[Murrelow] cluster listed no devices, using known Mac device ID\n"
                           "[Murrelow] connect transfer ok: \n"
                           "[Murrelow] connect play ok: \n");
            EXPECT_EQ(rig.requestsTo(commandPath(fallbackDevice)).size(), 1);
            // The fallback ID is remembered like any chosen device.
            EXPECT_EQ(rig.defaults.text(SpotifyInternalService::connectDeviceKey), fallbackDevice);
        } else {
            const MusicServiceError error = musicServiceErrorOf([&] { play.get(); });
            EXPECT_EQ(error.message(), "Couldn't find this Mac in your Spotify devices. Make sure "
                                       "the Spotify app is running.");
            // Only the retry line: no device was chosen, so nothing was sent.
            EXPECT_EQ(log, "[Murrelow] cluster has no devices yet, retrying\n");
        }
    }
}

TEST(SpotifyConnect, ARefusedClusterRequestEndsTheLookupAtOnce) {
    SpotifyServiceRig rig;
    rig.desktop.running = true;
    // A 403 reply is not retried.
    rig.server.route("GET", clusterPath, FakeHttpReply::answer(403));
    testing::internal::CaptureStdout();
    const MusicServiceError error =
        musicServiceErrorOf([&] { rig.run(rig.service->playAlbum(spotifyAlbum("a", "A"))); });
    // The message names the status and the path, and mentions Premium for a refused request.
    const QString message = QStringLiteral("Spotify refused that request (403) at "
                                           "/connect-state/v1/cluster. It may be a part of Spotify "
                                           "that needs Premium.");
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              "[Murrelow] cluster GET failed: " + message + "\n");
    // A single request: the lookup ended on the refusal.
    EXPECT_EQ(rig.requestsTo(clusterPath).size(), 1);
}

TEST(SpotifyConnect, APlayCommandIsTriedThreeTimesOneSecondApart) {
    for (const int failures : {2, 3}) {
        SCOPED_TRACE(failures);
        SpotifyServiceRig rig;
        rig.desktop.running = true;
        rig.defaults.setValue(SpotifyInternalService::connectDeviceKey, QStringLiteral("mac1"));
        rig.server.route("POST", transferPath("mac1"), FakeHttpReply::answer(200));
        // Each failure is a 502, followed by one success that the three-failure case never
        // reaches.
        QList<FakeHttpReply> replies(failures, FakeHttpReply::answer(502));
        replies.append(FakeHttpReply::answer(200, "ok"));
        rig.server.route("POST", commandPath("mac1"), replies);
        testing::internal::CaptureStdout();

        const TaskProbe<void> play =
            runOnVirtualTime(rig, rig.service->playAlbum(spotifyAlbum("a", "A")));
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(play.done());
        const std::string failed = "[Murrelow] connect play failed: Spotify didn't accept that "
                                   "request (502) at /connect-state/v1/player/command/from/mac1/"
                                   "to/mac1.\n";
        // Three tries in both cases.
        EXPECT_EQ(rig.requestsTo(commandPath("mac1")).size(), 3);
        // Two failures end at 2 s. Three failures end at 3 s, so a one-second wait follows the
        // last failed try as well.
        EXPECT_EQ(rig.scheduler.now(), failures * 1000ms);
        if (failures == 2) {
            EXPECT_NO_THROW(play.get());
            // The log is compared from the first play line on, skipping the transfer line before
            // it.
            EXPECT_EQ(log.substr(log.find("[Murrelow] connect play")),
                      failed + failed + "[Murrelow] connect play ok: ok\n");
        } else {
            // After the third failure, the last 502's message becomes the error.
            EXPECT_EQ(musicServiceErrorOf([&] { play.get(); }).message(),
                      "Spotify didn't accept that request (502) at "
                      "/connect-state/v1/player/command/from/mac1/to/mac1.");
        }
    }
}

// What is playing ------------------------------------------------------------------------------

TEST(SpotifyDesktopClient, WhatIsPlayingComesFromTheClientsPlayer) {
    using Playback = SpotifyPlayerState::Playback;
    SpotifyServiceRig rig;
    const QString album = rig.addAlbum(5, "Record", {"First", "Second"});
    const QString first = *base62ID(wire::gid(1, 5));
    const Album record = spotifyAlbum(album, "Record");
    // The player names a track of the album, but the client is not running yet.
    rig.desktop.player = SpotifyPlayerState{Playback::playing, "spotify:track:" + first};

    // Not running: the client is not asked at all.
    EXPECT_EQ(rig.run(rig.service->fetchCurrentTrackID()), std::nullopt);
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(record)));
    // While the client is not running, its player is never read.
    EXPECT_EQ(rig.desktop.playerReads, 0);

    rig.desktop.running = true;
    // No answer from the client: nothing.
    rig.desktop.player = std::nullopt;
    EXPECT_EQ(rig.run(rig.service->fetchCurrentTrackID()), std::nullopt);
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(record)));
    // Stopped, though the player still names the track: nothing, and no metadata request.
    rig.desktop.player = SpotifyPlayerState{Playback::stopped, "spotify:track:" + first};
    EXPECT_EQ(rig.run(rig.service->fetchCurrentTrackID()), std::nullopt);
    EXPECT_EQ(rig.run(rig.service->fetchNowPlayingAlbumID()), std::nullopt);
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(record)));
    // A stopped player gives no track, so no album lookup is made.
    EXPECT_TRUE(rig.requestsTo(SpotifyServiceRig::metadataPath).isEmpty());
    // Paused on a track of the album.
    rig.desktop.player = SpotifyPlayerState{Playback::paused, "spotify:track:" + first};
    EXPECT_EQ(rig.run(rig.service->fetchCurrentTrackID()), first);
    // A paused track is reported as current, but its album does not count as playing.
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(record)));
    // Playing it: the album's own track list answers once loaded.
    rig.desktop.player = SpotifyPlayerState{Playback::playing, "spotify:track:" + first};
    // Loading the album's tracks lets the checks below match the track without asking the server.
    rig.run(rig.service->loadTracks(record));
    const qsizetype requests = rig.server.requests().size();
    EXPECT_TRUE(rig.run(rig.service->checkAlbumPlaying(record)));
    EXPECT_EQ(rig.run(rig.service->fetchNowPlayingAlbumID()), album);
    // No request was made by the three calls above.
    EXPECT_EQ(rig.server.requests().size(), requests);
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(spotifyAlbum("other"))));
    // A single-track album: only that track.
    EXPECT_TRUE(rig.run(rig.service->checkAlbumPlaying(singleTrack(first, album))));
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(singleTrack("x", album))));
    // An empty URL.
    rig.desktop.player = SpotifyPlayerState{Playback::playing, ""};
    EXPECT_EQ(rig.run(rig.service->fetchCurrentTrackID()), std::nullopt);
    EXPECT_FALSE(rig.run(rig.service->checkAlbumPlaying(record)));
}

TEST(SpotifyDesktopClient, AnUnknownTracksAlbumIsLookedUpOnceAndRemembered) {
    using Playback = SpotifyPlayerState::Playback;
    SpotifyServiceRig rig;
    rig.desktop.running = true;
    const QString album = rig.addAlbum(9, "Record");
    const QString one = rig.addTrack(1, 9, "One");
    rig.desktop.player = SpotifyPlayerState{Playback::playing, "spotify:track:" + one};
    // The track's album is found from the track's metadata.
    EXPECT_EQ(rig.run(rig.service->fetchNowPlayingAlbumID()), album);
    rig.desktop.player =
        SpotifyPlayerState{Playback::playing, "https://open.spotify.com/track/" + one};
    EXPECT_TRUE(rig.run(rig.service->checkAlbumPlaying(spotifyAlbum(album))));
    // One track-metadata request in all: the album found for the track is remembered.
    EXPECT_EQ(rig.metadataRequests(trackMetadataKind), 1);
}
