/*
 * Tests SpotifyInternalService on a SpotifyTestRig whose fake HTTP client records the path of each
 * request it sends in http.sent. ServiceRig adds the settings, gesture switch, fake desktop and
 * seeded random generator that the service context needs. make() builds the service from the rig's
 * auth, so every test calls start() before make(). The tests check which requests the service
 * sends, if any, when it checks authorization, prewarms, clears its caches and fails a library
 * load for lack of a client token.
 */
#include "services/spotify/SpotifyInternalService.h"
#include "SpotifyTestRig.h"
#include "model/MusicServiceError.h"

#include "fakes/FakeSpotifyDesktop.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Member order matters: settings is initialised from defaults and gestureSwitch, so both must be
// constructed before it.
struct ServiceRig : SpotifyTestRig {
    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    FakeSpotifyDesktop desktop;
    // A fixed seed of 1 makes any random choice the service makes the same on every run.
    QRandomGenerator random{1};
    std::unique_ptr<SpotifyInternalService> service;
    // Replaces any earlier service. auth is dereferenced here, so start() must already have run.
    SpotifyInternalService& make() {
        service = std::make_unique<SpotifyInternalService>(
            *auth, http, configuration(),
            SpotifyServiceContext{settings, defaults, scheduler, desktop, random, QString()});
        return *service;
    }
};

} // namespace

TEST(SpotifyInternalService, EnsureAuthorizedReadsTheLoginFlagWithoutARequest) {
    ServiceRig rig;
    rig.start(rig.tokensExpiringIn(-3600)); // expired, but logged in
    SpotifyInternalService& service = rig.make();
    EXPECT_NO_THROW(runTask(service.ensureAuthorized()));
    // No request at all, so ensureAuthorized judged the session by the login flag and did not
    // refresh the token that expired an hour ago.
    EXPECT_TRUE(rig.http.sent.isEmpty());

    // Once logged out, the same call must fail with spotifyNotAuthorized and still send nothing.
    rig.auth->logout();
    try {
        runTask(service.ensureAuthorized());
        ADD_FAILURE() << "no failure";
    } catch (const MusicServiceError& error) {
        EXPECT_EQ(error.kind(), MusicServiceError::Kind::spotifyNotAuthorized);
        EXPECT_EQ(error.description(),
                  "Murrelow needs you to log in to Spotify again to show your albums.");
    }
    EXPECT_TRUE(rig.http.sent.isEmpty());
}

TEST(SpotifyInternalService, PrewarmAsksForTheClientTokenEvenWhenLoggedOut) {
    ServiceRig rig;
    // The client-token endpoint fails with 500 and start() is given no tokens. prewarm must still
    // complete without throwing.
    rig.server.route("POST", "/v1/clienttoken", FakeHttpReply::answer(500));
    rig.start();
    SpotifyInternalService& service = rig.make();
    EXPECT_NO_THROW(runTask(service.prewarm()));
    // Exactly one request, the client-token one, even though no user is logged in.
    EXPECT_EQ(rig.http.sent, QStringList({"/v1/clienttoken"}));
}

TEST(SpotifyInternalService, ClearCachesKeepsTokensAndTheDeviceIdentifier) {
    ServiceRig rig;
    rig.server.route("POST", "/v1/clienttoken",
                     FakeHttpReply::answer(200, clientTokenReply("client-1", 1209600)));
    // The tokens stay valid for another hour, so validAccessToken below can return the stored
    // "old-access" without a refresh.
    rig.start(rig.tokensExpiringIn(3600));
    SpotifyInternalService& service = rig.make();
    runTask(service.prewarm());
    const QString deviceID = rig.auth->internalDeviceID();

    service.clearCaches();

    EXPECT_TRUE(rig.auth->isLoggedIn());
    EXPECT_EQ(runTask(rig.auth->validAccessToken()), "old-access");
    // The client token fetched by prewarm survives clearCaches. The count of 1 shows that no
    // second client-token request was needed to return it.
    EXPECT_EQ(runTask(rig.auth->validClientToken()), "client-1");
    EXPECT_EQ(rig.http.count("/v1/clienttoken"), 1);
    // The device identifier stored in the defaults under deviceIDKey is unchanged after
    // clearCaches.
    EXPECT_EQ(rig.defaults.text(SpotifyInternalAuth::deviceIDKey), deviceID);
}

TEST(SpotifyInternalService, ALibraryLoadWithoutAClientTokenEndsWithItsFailureAndSendsNothingElse) {
    ServiceRig rig; // the fake server answers the client-token request 404
    rig.start(rig.tokensExpiringIn(3600));
    SpotifyInternalService& service = rig.make();
    try {
        runTask(service.loadAlbums(ShowOnOpenSource::recentlyPlayed, std::nullopt, 0, 40));
        ADD_FAILURE() << "no failure";
    } catch (const MusicServiceError& error) {
        EXPECT_EQ(error.kind(), MusicServiceError::Kind::sourceUnavailable);
        EXPECT_EQ(error.message(), "Couldn't get a Spotify client token (404).");
    }
    // Only the client-token request went out, so the failure ended the load before any collection
    // request.
    EXPECT_EQ(rig.http.sent, QStringList{"/v1/clienttoken"})
        << rig.http.sent.join(" ").toStdString();
}
