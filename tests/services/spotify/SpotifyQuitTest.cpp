// Quitting while requests are in flight: whichever of the service, the authenticator and the HTTP
// client goes first, every request ends and nothing resumes on an object that is gone (the
// sanitizer build sees to the latter); a load cut short ends cancelled, not with part of its
// answer.

#include "SpotifyServiceRig.h"
#include "SpotifyTestRig.h"
#include "fakes/FakeSpotifyDesktop.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"
#include "services/spotify/SpotifyInternalService.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Awaits the task and drops its value, so any load can be watched as a TaskProbe<void>. An
// exception from the task still comes out of the co_await.
template <typename T> QCoro::Task<> ignoringValue(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The program's objects in the order main() makes them, each one destroyable on its own.
struct QuitRig {
    VirtualScheduler scheduler;
    FakeHttpServer server;
    // The client, authenticator and service are held by pointer, so each test can destroy them in
    // the order it checks.
    std::unique_ptr<NetworkHttpClient> client = std::make_unique<NetworkHttpClient>();
    InMemorySecretStore secrets;
    InMemoryDefaultsStore defaults;
    RecordingWorkspace workspace;
    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    FakeSpotifyDesktop desktop;
    // A fixed seed keeps the service's random values the same on every run.
    QRandomGenerator random{3};
    std::unique_ptr<SpotifyInternalAuth> auth;
    std::unique_ptr<SpotifyInternalService> service;

    explicit QuitRig(qint64 accessTokenLifetime) {
        // A fixed virtual clock lets the token expiry below be set relative to it.
        scheduler.setCurrentDateTime(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
        SpotifyConfiguration configuration;
        // Every origin points at the one fake server, so every request, the auth ones included,
        // can be routed or held there.
        for (QUrl* origin : {&configuration.accountsOrigin, &configuration.clientTokenOrigin,
                             &configuration.webApiOrigin, &configuration.partnerApiOrigin,
                             &configuration.imageOrigin})
            *origin = server.baseUrl();
        // Stored tokens are present, so no login is needed, and the access token expires
        // accessTokenLifetime seconds after the fixed now.
        secrets.secrets.insert(
            SpotifyInternalAuth::tokensAccount,
            StoredTokens{QStringLiteral("access"), QStringLiteral("refresh"),
                         scheduler.currentDateTime().addSecs(accessTokenLifetime)}
                .toJson());
        server.route("POST", "/v1/clienttoken",
                     FakeHttpReply::answer(200, clientTokenReply("client-1", 1209600)));
        // The service is built on the authenticator and the client, so both must exist first; the
        // tests then tear them down in other orders.
        auth = std::make_unique<SpotifyInternalAuth>(*client, secrets, defaults, workspace,
                                                     scheduler, configuration);
        service = std::make_unique<SpotifyInternalService>(
            *auth, *client, configuration,
            SpotifyServiceContext{settings, defaults, scheduler, desktop, random,
                                  QStringLiteral("Studio")});
    }
};

enum class Owner { service, authenticator };

// One operation with a request to hold: its name for the trace, the path to park, who sends the
// request, and how to start it.
struct InFlight {
    const char* name;
    QByteArray heldPath;
    Owner owner; // whose request is held
    // Starts the operation; the login has no task of its own to watch.
    std::optional<TaskProbe<void>> (*start)(QuitRig&, QTcpSocket& browser);
    // Seconds until the stored access token expires. The token refresh entry sets 10, and that
    // entry holds /api/token while loading tracks.
    qint64 accessTokenLifetime = 3600;
    QString username = QStringLiteral("alice"); // empty: asked of the partner API
};

// The only listed image, 640 wide, is at the held path.
std::optional<TaskProbe<void>> loadCover(QuitRig& rig, QTcpSocket&) {
    Album album;
    album.id = QStringLiteral("a");
    album.artworkImages = QList<ArtworkImage>{{640, rig.server.url("/image/640")}};
    album.artworkURL = rig.server.url("/image/fallback"); // tried when the first one fails
    return TaskProbe<void>(ignoringValue(rig.service->loadArtwork(album, 600)));
}

// One track ID is enough to send the Canvas request that is held.
std::optional<TaskProbe<void>> loadCanvas(QuitRig& rig, QTcpSocket&) {
    return TaskProbe<void>(ignoringValue(rig.service->loadCanvasURLs({}, {"t1"})));
}

// Also used for the username entry, where the empty username makes the load ask the partner API
// first.
std::optional<TaskProbe<void>> loadLibrary(QuitRig& rig, QTcpSocket&) {
    return TaskProbe<void>(ignoringValue(
        rig.service->loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40)));
}

// The metadata, token refresh and client token entries each hold a different request made on the
// way to loading this album's tracks.
std::optional<TaskProbe<void>> loadTracks(QuitRig& rig, QTcpSocket&) {
    Album album;
    album.id = QStringLiteral("4aawyAB9vmqN3uQ7FjRGTy");
    return TaskProbe<void>(ignoringValue(rig.service->loadTracks(album)));
}

// Comes back from the browser to the loopback listener with a code, for which the
// authenticator asks the token endpoint.
std::optional<TaskProbe<void>> logIn(QuitRig& rig, QTcpSocket& browser) {
    // startLogin opens the authorization URL through the workspace. Its query gives the loopback
    // redirect port and the state to echo back.
    rig.auth->startLogin();
    const QUrlQuery query(rig.workspace.openedUrls.value(0).query(QUrl::FullyEncoded));
    browser.connectToHost(QHostAddress(QHostAddress::LocalHost),
                          QUrl(query.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port());
    EXPECT_TRUE(browser.waitForConnected(socketWait));
    // A bare HTTP request like the one a browser sends on redirect. The matching state lets the
    // authenticator go on to the token endpoint, which is held.
    browser.write("GET /login?code=c1&state=" + query.queryItemValue("state").toUtf8() +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    browser.flush();
    return std::nullopt;
}

// Both destruction-order tests run every entry. Login and token refresh hold the same path but
// reach it by different routes.
const InFlight everyPath[] = {
    {"cover", "/image/640", Owner::service, loadCover},
    {"Canvas", "/canvaz-cache/v0/canvases", Owner::service, loadCanvas},
    {"collection", "/collection/v2/paging", Owner::service, loadLibrary},
    {"username", "/pathfinder/v2/query", Owner::service, loadLibrary, 3600, QString()},
    {"metadata", "/extended-metadata/v0/extended-metadata", Owner::service, loadTracks},
    {"token refresh", "/api/token", Owner::authenticator, loadTracks, 10},
    {"client token", "/v1/clienttoken", Owner::authenticator, loadTracks},
    {"login", "/api/token", Owner::authenticator, logIn},
};

// Starts the operation of `path` and waits until its request is held.
std::optional<TaskProbe<void>> startHeld(QuitRig& rig, const InFlight& path, QTcpSocket& browser) {
    // Set before the start, so that the username entry's empty value takes effect.
    rig.settings.setSpotifyUsername(path.username);
    // Holds every request to that path; the tests expect exactly one.
    rig.server.hold(
        [held = path.heldPath](const RecordedRequest& request) { return request.path() == held; });
    std::optional<TaskProbe<void>> probe = path.start(rig, browser);
    // The check is not fatal, so the probe is still returned and the later checks report what went
    // wrong.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.server.heldCount() == 1; }, socketWait));
    return probe;
}

} // namespace

TEST(SpotifyQuit, RequestsEndWithTheirOwnerWhenTheServicesGoBeforeTheClient) {
    for (const InFlight& path : everyPath) {
        SCOPED_TRACE(path.name);
        QuitRig rig(path.accessTokenLifetime);
        QTcpSocket browser;
        const std::optional<TaskProbe<void>> probe = startHeld(rig, path, browser);

        // The service goes first, and its own held requests must end with it.
        rig.service.reset();
        // Requests the authenticator sends may keep waiting until the authenticator goes too.
        if (path.owner == Owner::service) {
            ASSERT_TRUE(probe->done()) << "still waiting after the service is gone";
        }
        rig.auth.reset();
        // The login has no probe; its held request is checked below through the server.
        if (probe) {
            ASSERT_TRUE(probe->done()) << "still waiting after the authenticator is gone";
        }
        // The held request was aborted, not left to the client's end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.server.heldCount() == 0; }, socketWait));
        rig.client.reset();
    }
}

TEST(SpotifyQuit, RequestsEndWhenTheClientGoesFirst) {
    for (const InFlight& path : everyPath) {
        SCOPED_TRACE(path.name);
        QuitRig rig(path.accessTokenLifetime);
        QTcpSocket browser;
        const std::optional<TaskProbe<void>> probe = startHeld(rig, path, browser);

        // The client goes first and every probe must finish at once. The service and the
        // authenticator are destroyed after it.
        rig.client.reset();
        if (probe) {
            EXPECT_TRUE(probe->done()) << "still waiting after the client is gone";
        }
        rig.service.reset();
        rig.auth.reset();
    }
}

TEST(SpotifyQuit, ALoadCutShortEndsCancelledNotWithPartOfItsAnswer) {
    // heldKind picks which metadata request to park, told apart by the kind in its body.
    const struct {
        const char* name;
        int heldKind;
        QCoro::Task<> (*start)(SpotifyServiceRig&);
    } cases[] = {
        {"liked songs, their tracks", trackMetadataKind,
         [](SpotifyServiceRig& rig) {
             return ignoringValue(
                 rig.service->loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, 0, 40));
         }},
        {"liked songs, their albums for the covers", albumMetadataKind,
         [](SpotifyServiceRig& rig) {
             return ignoringValue(
                 rig.service->loadAlbums(ShowOnOpenSource::likedSongs, std::nullopt, 0, 40));
         }},
        {"an album naming its tracks by ID only, their metadata", trackMetadataKind,
         [](SpotifyServiceRig& rig) {
             return ignoringValue(rig.service->loadTracks(spotifyAlbum(*base62ID(wire::gid(10)))));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyServiceRig rig;
        // Album 9 has one 640-wide image and one track, which the liked songs collection lists.
        rig.addAlbum(9, "Record", {}, {{QByteArray("\xab\x01", 2), 640}});
        const QString track = rig.addTrack(1, 9, "One");
        // A track with no title, on the album at gid 10, so the third case's loadTracks must look
        // up its metadata by ID.
        const wire::Track untitled{wire::gid(2, 0x80), std::nullopt, {}, 1, 1, 1000, wire::gid(10)};
        rig.metadata.insert(QStringLiteral("spotify:album:") + *base62ID(wire::gid(10)),
                            wire::album({"Bare", {"Band"}, {{1, {untitled}}}, {}, {}}));
        // The liked songs collection holds one track, so the first two cases reach the track
        // lookup and then the album lookup for its cover.
        rig.server.route(
            "POST", "/collection/v2/paging",
            FakeHttpReply::answer(
                200, wire::collectionReply({{"spotify:track:" + track}}, std::nullopt)));
        // Parks only the metadata request of the case's kind, so the load stops partway through.
        rig.server.hold([kind = quint64(c.heldKind)](const RecordedRequest& request) {
            return request.path() == SpotifyServiceRig::metadataPath &&
                   wire::requestedKind(request.body) == kind;
        });
        const TaskProbe<void> probe(c.start(rig));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server.heldCount() == 1; }, socketWait));

        // Cancelling while a lookup is parked must end the load at once.
        rig.service->cancelRequests();
        ASSERT_TRUE(probe.done()) << "still waiting after the cancellation";
        // The load throws CancelledError rather than returning what it had so far.
        EXPECT_THROW(probe.get(), CancelledError);
    }
}
