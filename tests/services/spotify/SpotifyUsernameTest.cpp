// The Spotify username: the setting, or asked once per access token.
#include "SpotifyServiceRig.h"

#include <QJsonDocument>
#include <QJsonObject>

// A non-empty setting is used with its surrounding spaces and newline trimmed, and no Pathfinder
// query is sent.
TEST(SpotifyUsername, TheSettingWinsTrimmedAndIsRememberedForTheToken) {
    SpotifyServiceRig rig;
    rig.settings.setSpotifyUsername(QStringLiteral("  alice \n"));
    EXPECT_EQ(rig.run(rig.service->currentUsername()), "alice");
    // The name stays with this access token when the setting is cleared.
    rig.settings.setSpotifyUsername(QString());
    EXPECT_EQ(rig.run(rig.service->currentUsername()), "alice");
    EXPECT_TRUE(rig.requestsTo("/pathfinder/v2/query").isEmpty());
}

// With no setting, the name comes from a Pathfinder query and is returned untrimmed (" bob "),
// asked only once for the same access token. The query must carry the bearer access token, the
// client token and JSON content headers. Its body is compared as parsed JSON, so key order and
// spacing don't matter.
TEST(SpotifyUsername, AskedOncePerAccessTokenWithTheFourHeadersAndTheStoredQuery) {
    SpotifyServiceRig rig;
    rig.settings.setSpotifyUsername(QString());
    rig.server.route("POST", "/pathfinder/v2/query",
                     FakeHttpReply::answer(200, R"({"data":{"profile":{"username":" bob "}}})"));
    rig.server.route("POST", "/api/token",
                     FakeHttpReply::answer(200, tokenReply("renewed-token-0002", {})));
    EXPECT_EQ(rig.run(rig.service->currentUsername()), " bob ");
    EXPECT_EQ(rig.run(rig.service->currentUsername()), " bob ");
    ASSERT_EQ(rig.requestsTo("/pathfinder/v2/query").size(), 1);

    const RecordedRequest query = rig.requestsTo("/pathfinder/v2/query").constFirst();
    EXPECT_EQ(query.header("Authorization"), "Bearer access-token-0001");
    EXPECT_EQ(query.header("Client-Token"), "client-1");
    EXPECT_EQ(query.header("Content-Type"), "application/json");
    EXPECT_EQ(query.header("Accept"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(query.body).object(),
              QJsonDocument::fromJson(R"({"variables":{},"operationName":"profileAttributes",
                  "extensions":{"persistedQuery":{"version":1,"sha256Hash":
                  "08ffb4730af3746e04a8301396f20875dbbce10c75243803091a9274eacc8ac0"}}})")
                  .object());

    // A new access token has another fingerprint: the name is asked for again.
    rig.run(rig.auth->refreshAccessToken());
    rig.run(rig.service->currentUsername());
    EXPECT_EQ(rig.requestsTo("/pathfinder/v2/query").size(), 2);
}

// Each failure becomes a sourceUnavailable error. A non-200 status quotes the body cut to 199
// characters plus an ellipsis, so 300 x's become 199 x's and '…'; the 500 case's two-byte body is
// quoted as nothing. An errors entry wins even when data holds a username. An empty or missing
// username, or a body that isn't JSON, gives the bare message.
TEST(SpotifyUsername, RepliesWithoutAUsernameSayWhy) {
    const QByteArray longBody(300, 'x');
    const QString cutBody = QString(199, 'x') + QStringLiteral("\u2026");
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    const Case cases[] = {
        {401, longBody, "Couldn't read your Spotify username (Pathfinder 401: " + cutBody + ")."},
        {500, "\xff\xfe", "Couldn't read your Spotify username (Pathfinder 500: )."},
        {200, R"({"errors":[{"message":"nope"}],"data":{"profile":{"username":"bob"}}})",
         "Couldn't read your Spotify username (Pathfinder: nope)."},
        {200, R"({"errors":[{"message":")" + longBody + R"("}]})",
         "Couldn't read your Spotify username (Pathfinder: " + cutBody + ")."},
        {200, R"({"data":{"profile":{"username":""}}})", "Couldn't read your Spotify username."},
        {200, R"({"data":{"profile":{}}})", "Couldn't read your Spotify username."},
        {200, "not json", "Couldn't read your Spotify username."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        SpotifyServiceRig rig;
        rig.settings.setSpotifyUsername(QString());
        rig.server.route("POST", "/pathfinder/v2/query", FakeHttpReply::answer(c.status, c.body));
        const MusicServiceError error =
            musicServiceErrorOf([&] { rig.run(rig.service->currentUsername()); });
        EXPECT_EQ(error.kind(), MusicServiceError::Kind::sourceUnavailable);
        EXPECT_EQ(error.message(), c.message);
        // Not retried after a 401.
        EXPECT_EQ(rig.requestsTo("/pathfinder/v2/query").size(), 1);
    }
}

// After logout, the lookup fails with the auth's spotifyNotAuthorized before any Pathfinder error
// could arise.
TEST(SpotifyUsername, WithoutALoginTheAuthenticatorsFailureComesFirst) {
    SpotifyServiceRig rig;
    rig.auth->logout();
    const MusicServiceError error =
        musicServiceErrorOf([&] { rig.run(rig.service->currentUsername()); });
    EXPECT_EQ(error.kind(), MusicServiceError::Kind::spotifyNotAuthorized);
}
