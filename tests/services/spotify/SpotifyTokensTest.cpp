/*
 * Tests how SpotifyInternalAuth keeps its access token, client token and device identifier. Each
 * test builds a fresh SpotifyTestRig, routes canned replies on its fake server and calls rig.start
 * with the tokens the keyring should hold. It then drives the auth's coroutine tasks through
 * TaskProbe, runTask or waitUntilDone, and checks the results, the recorded requests and what
 * ended up stored. The helpers failureOf and kindOf turn a failed task into its exception, so a
 * test can assert on its type and kind. Expiry times are read from rig.scheduler and moved forward
 * through it.
 */
#include "SpotifyTestRig.h"
#include "model/MusicServiceError.h"
#include "platform/NetworkError.h"
#include "services/spotify/ReplyDecodingError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Returns the exception of type E that the finished task throws from get(). If get() returns
// normally, this throws logic_error, which a surrounding EXPECT_NO_THROW reports as a failure. An
// exception of any other type passes through uncaught, which also fails the calling assertion.
template <typename E, typename T> E failureOf(const TaskProbe<T>& probe) {
    try {
        probe.get();
    } catch (const E& error) {
        return error;
    }
    throw std::logic_error("the task did not fail as expected");
}

// Shortcut for the common case where the failure must be a MusicServiceError; only its kind is
// compared.
MusicServiceError::Kind kindOf(const TaskProbe<QString>& probe) {
    return failureOf<MusicServiceError>(probe).kind();
}

} // namespace

// The refresh threshold is one minute. A token with more than 60 seconds left is used as is; one
// with 60 or fewer, including one already expired, is renewed. For example, expiresIn 61 returns
// "old-access" with no token request, while 60 sends one POST and returns "new".
TEST(SpotifyTokens, AccessTokenIsRefreshedWithinAMinuteOfItsExpiry) {
    struct Case {
        qint64 expiresIn;
        bool refreshes;
    };
    for (const Case c : {Case{61, false}, {60, true}, {0, true}, {-3600, true}}) {
        SCOPED_TRACE(c.expiresIn);
        SpotifyTestRig rig;
        // The token route is set even for cases that must not refresh, so a wrong refresh would
        // show up as "new" and a request count of 1.
        rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("new", {})));
        SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(c.expiresIn));
        EXPECT_EQ(runTask(auth.validAccessToken()), c.refreshes ? "new" : "old-access");
        EXPECT_EQ(rig.http.count("/api/token"), c.refreshes ? 1 : 0);
    }
}

// The refresh body must be form-encoded with reserved characters escaped: the refresh token
// "re+fresh/=&" arrives as re%2Bfresh%2F%3D%26, so its '&' and '=' are not read as separators. The
// reply carries no refresh token, so the stored one stays the original. The expiry is the
// scheduler's current time plus the reply's 1800 seconds.
TEST(SpotifyTokens, RefreshSendsAFormBodyAndKeepsTheOldRefreshTokenWhenNoneComes) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("new", {}, 1800)));
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(0, "old", "re+fresh/=&"));

    EXPECT_EQ(runTask(auth.refreshAccessToken()), "new");

    const RecordedRequest request = rig.requestsTo("/api/token").value(0);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "grant_type=refresh_token&refresh_token=re%2Bfresh%2F%3D%26"
                            "&client_id=1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c");
    const StoredTokens expected{"new", "re+fresh/=&",
                                rig.scheduler.currentDateTime().addSecs(1800)};
    EXPECT_EQ(rig.storedTokens(), expected);
    EXPECT_TRUE(auth.isLoggedIn());
}

// When the refresh reply does include a refresh token, it replaces the stored one.
TEST(SpotifyTokens, ARefreshReplyWithARefreshTokenReplacesIt) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("new", "next")));
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(0));
    runTask(auth.validAccessToken());
    EXPECT_EQ(rig.storedTokens()->refreshToken, "next");
}

// Two callers share one token request: a validAccessToken call that needs renewal (10 seconds
// left, under the 60-second threshold) and a direct refreshAccessToken started before it finishes.
// There is one POST, and both callers see the same outcome, whether the server succeeded or
// answered 500.
TEST(SpotifyTokens, ConcurrentCallersShareOneRefresh) {
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        SpotifyTestRig rig;
        rig.server.route("POST", "/api/token",
                         succeeds ? FakeHttpReply::answer(200, tokenReply("new", {}))
                                  : FakeHttpReply::answer(500));
        SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(10));
        TaskProbe<QString> first(auth.validAccessToken());
        TaskProbe<QString> second(auth.refreshAccessToken());
        ASSERT_TRUE(waitUntilDone(first));
        ASSERT_TRUE(waitUntilDone(second));
        EXPECT_EQ(rig.http.count("/api/token"), 1);
        if (succeeds) {
            EXPECT_EQ(first.get(), "new");
            EXPECT_EQ(second.get(), "new");
        } else {
            EXPECT_EQ(kindOf(first), MusicServiceError::Kind::spotifyNotAuthorized);
            EXPECT_EQ(kindOf(second), MusicServiceError::Kind::spotifyNotAuthorized);
        }
        // The finished refresh is not shared with later callers: they start their own.
        TaskProbe<QString> third(auth.refreshAccessToken());
        ASSERT_TRUE(waitUntilDone(third));
        EXPECT_EQ(rig.http.count("/api/token"), 2);
    }
}

// Only a 400 or 401 from the token endpoint logs out and erases the stored tokens. A 403, 500 or
// 302 fails this call with spotifyNotAuthorized but keeps the login, so the next call sends a
// second request. After a logout the next call fails without sending, so the count stays at 1.
TEST(SpotifyTokens, RefusedRefreshLogsOutOnlyFor400And401) {
    struct Case {
        int status;
        bool logsOut;
    };
    for (const Case c : {Case{400, true}, {401, true}, {500, false}, {403, false}, {302, false}}) {
        SCOPED_TRACE(c.status);
        SpotifyTestRig rig;
        rig.server.route("POST", "/api/token", FakeHttpReply::answer(c.status));
        SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(0));
        TaskProbe<QString> probe(auth.validAccessToken());
        ASSERT_TRUE(waitUntilDone(probe));
        EXPECT_EQ(kindOf(probe), MusicServiceError::Kind::spotifyNotAuthorized);
        EXPECT_EQ(auth.isLoggedIn(), !c.logsOut);
        EXPECT_EQ(rig.storedTokens().has_value(), !c.logsOut);
        // Still logged in: the next call tries again.
        TaskProbe<QString> next(auth.validAccessToken());
        ASSERT_TRUE(waitUntilDone(next));
        EXPECT_EQ(rig.http.count("/api/token"), c.logsOut ? 1 : 2);
    }
}

// A dropped connection surfaces as NetworkError. A 200 whose access_token is a number rather than
// a string surfaces as ReplyDecodingError. Neither is turned into a MusicServiceError, and in both
// cases the stored tokens and the login stay as they were.
TEST(SpotifyTokens, RefreshFailuresPassThroughAndStoreNothing) {
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped);
        SpotifyTestRig rig;
        rig.server.route("POST", "/api/token",
                         dropped ? FakeHttpReply::drop()
                                 : FakeHttpReply::answer(200, "{\"access_token\":1}"));
        SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(0));
        TaskProbe<QString> probe(auth.validAccessToken());
        ASSERT_TRUE(waitUntilDone(probe));
        if (dropped)
            EXPECT_NO_THROW(failureOf<NetworkError>(probe));
        else
            EXPECT_NO_THROW(failureOf<ReplyDecodingError>(probe));
        EXPECT_EQ(rig.storedTokens(), rig.tokensExpiringIn(0));
        EXPECT_TRUE(auth.isLoggedIn());
    }
}

// With nothing stored, the auth starts logged out and validAccessToken fails at once: done() holds
// right after the call, with no event-loop wait, and nothing is sent.
TEST(SpotifyTokens, WithoutTokensNothingIsSent) {
    SpotifyTestRig rig;
    SpotifyInternalAuth& auth = rig.start();
    EXPECT_FALSE(auth.isLoggedIn());
    TaskProbe<QString> probe(auth.validAccessToken());
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(kindOf(probe), MusicServiceError::Kind::spotifyNotAuthorized);
    EXPECT_TRUE(rig.http.sent.isEmpty());
}

// The keyring is read exactly once during start, whatever it holds. Stored tokens that have
// already expired still count as logged in. Missing data, text that isn't JSON, and JSON whose
// expiresAt has the wrong type all leave the auth logged out.
TEST(SpotifyTokens, StoredTokensAreReadOnceAtStart) {
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;
        bool loggedIn;
    };
    // This rig only serves to produce the JSON of a valid token set for the first case.
    SpotifyTestRig reference;
    const Case cases[] = {
        {"valid", reference.tokensExpiringIn(-10).toJson(), true},
        {"absent", std::nullopt, false},
        {"garbage", QByteArray("not json"), false},
        {"wrong type", QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":"x"})"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyTestRig rig;
        if (c.stored)
            rig.secrets.secrets.insert(SpotifyInternalAuth::tokensAccount, *c.stored);
        SpotifyInternalAuth& auth = rig.start();
        EXPECT_EQ(auth.isLoggedIn(), c.loggedIn);
        EXPECT_EQ(rig.secrets.reads, 1);
    }
}

// logout drops the in-memory login even when the keyring write fails, so the tokens still stored
// are not used: validAccessToken fails immediately with spotifyNotAuthorized.
TEST(SpotifyTokens, ALogoutTheKeyringFailedToRecordStaysALogout) {
    SpotifyTestRig rig;
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(3600));
    rig.secrets.failWrites = true;
    auth.logout();
    ASSERT_TRUE(rig.storedTokens()); // the keyring still holds them
    TaskProbe<QString> probe(auth.validAccessToken());
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(kindOf(probe), MusicServiceError::Kind::spotifyNotAuthorized);
    EXPECT_FALSE(auth.isLoggedIn());
}

// logout cancels a refresh stuck on a hanging reply. Both waiting callers get CancelledError, and
// the login state changes exactly once, so the aborted refresh never flips it back. The stored
// tokens are gone.
TEST(SpotifyTokens, LogoutAbortsARunningRefreshWhichCannotLogInAgain) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::hang());
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(0));
    QSignalSpy changes(&auth, &SpotifyInternalAuth::isLoggedInChanged);
    TaskProbe<QString> first(auth.validAccessToken());
    TaskProbe<QString> second(auth.validAccessToken());
    // Waits until the token request has reached the server, so that logout interrupts a refresh in
    // flight rather than one not yet sent.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !rig.requestsTo("/api/token").isEmpty(); }, socketWait));

    auth.logout();
    EXPECT_FALSE(auth.isLoggedIn());
    ASSERT_TRUE(waitUntilDone(first));
    ASSERT_TRUE(waitUntilDone(second));
    EXPECT_NO_THROW(failureOf<CancelledError>(first));
    EXPECT_NO_THROW(failureOf<CancelledError>(second));
    EXPECT_FALSE(auth.isLoggedIn());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(rig.storedTokens());
}

// The client-token request sends and accepts JSON and carries no Authorization header. Its
// js_sdk_data describes the device with the auth's internalDeviceID and type "computer", and uses
// "unknown" for brand, model, OS and OS version.
TEST(SpotifyTokens, ClientTokenRequestCarriesTheDeviceAndNoAuthorization) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/v1/clienttoken",
                     FakeHttpReply::answer(200, clientTokenReply("ct", 1209600)));
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(3600));
    EXPECT_EQ(runTask(auth.validClientToken()), "ct");

    const RecordedRequest request = rig.requestsTo("/v1/clienttoken").value(0);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(request.header("Authorization").isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonObject clientData = body.value("client_data").toObject();
    EXPECT_EQ(clientData.value("client_version").toString(), "1.2.61.443");
    EXPECT_EQ(clientData.value("client_id").toString(), "4c6e8a0b2d4f6a8c0e2b4d6f8a0c2e4b");
    const QJsonObject sdk = clientData.value("js_sdk_data").toObject();
    EXPECT_EQ(sdk.value("device_id").toString(), auth.internalDeviceID());
    EXPECT_EQ(sdk.value("device_type").toString(), "computer");
    for (const char* key : {"device_brand", "device_model", "os", "os_version"})
        EXPECT_EQ(sdk.value(key).toString(), "unknown") << key;
}

// A client token is reused only while more than an hour of its lifetime remains. With
// expires_after 3600 it is due at once, so the next call requests again. With 3601 it is reused
// for 999 ms and renewed at 1000 ms. For a reply without a lifetime, the reuse window ends after
// 14 * 24 - 1 hours, as the case states.
TEST(SpotifyTokens, ClientTokenIsReusedWhileMoreThanAnHourIsLeft) {
    struct Case {
        std::optional<qint64> expiresAfter;
        std::chrono::milliseconds reusedUntil; // requested anew from this moment on
    };
    const Case cases[] = {
        {3600, 0ms},
        {3601, 1000ms},
        {std::nullopt, std::chrono::hours(14 * 24 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresAfter.value_or(-1));
        SpotifyTestRig rig;
        rig.server.route("POST", "/v1/clienttoken",
                         FakeHttpReply::answer(200, clientTokenReply("ct", c.expiresAfter)));
        SpotifyInternalAuth& auth = rig.start();
        runTask(auth.validClientToken());
        // For a positive window, one millisecond before its end the token must still be reused
        // (one request). Stepping onto the end then makes the final call request again (two).
        if (c.reusedUntil > 0ms) {
            rig.scheduler.advance(c.reusedUntil - 1ms);
            runTask(auth.validClientToken());
            EXPECT_EQ(rig.http.count("/v1/clienttoken"), 1);
            rig.scheduler.advance(1ms);
        }
        runTask(auth.validClientToken());
        EXPECT_EQ(rig.http.count("/v1/clienttoken"), 2);
    }
}

// An error status, or a 200 with an empty token or only a RESPONSE_CHALLENGE type, becomes a
// sourceUnavailable MusicServiceError with a fixed message. A granted_token without the token
// itself, or a body that isn't JSON, passes through as ReplyDecodingError.
TEST(SpotifyTokens, ClientTokenFailuresSayWhatWentWrong) {
    struct Case {
        FakeHttpReply reply;
        QString message; // empty: a decoding failure
    };
    const Case cases[] = {
        {FakeHttpReply::answer(503), "Couldn't get a Spotify client token (503)."},
        {FakeHttpReply::answer(200, clientTokenReply("", 100)),
         "Spotify didn't return a client token."},
        {FakeHttpReply::answer(200, R"({"response_type":"RESPONSE_CHALLENGE"})"),
         "Spotify didn't return a client token."},
        {FakeHttpReply::answer(200, R"({"granted_token":{"expires_after_seconds":5}})"), {}},
        {FakeHttpReply::answer(200, "<html>"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        SpotifyTestRig rig;
        rig.server.route("POST", "/v1/clienttoken", c.reply);
        SpotifyInternalAuth& auth = rig.start();
        TaskProbe<QString> probe(auth.validClientToken());
        ASSERT_TRUE(waitUntilDone(probe));
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(failureOf<ReplyDecodingError>(probe));
        } else {
            const MusicServiceError error = failureOf<MusicServiceError>(probe);
            EXPECT_EQ(error.kind(), MusicServiceError::Kind::sourceUnavailable);
            EXPECT_EQ(error.description(), c.message);
        }
    }
}

// A logout during a hanging client-token request cancels only that request's callers. A call made
// after the logout starts its own request and stays pending. A third call joins it without a new
// request, making two in total, and the second logout then ends both.
TEST(SpotifyTokens, AClientTokenFlightDroppedByLogoutDoesNotClearItsSuccessor) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/v1/clienttoken", FakeHttpReply::hang());
    SpotifyInternalAuth& auth = rig.start();
    TaskProbe<QString> dropped(auth.validClientToken());
    auth.logout();
    TaskProbe<QString> successor(auth.validClientToken());
    ASSERT_TRUE(waitUntilDone(dropped));
    EXPECT_NO_THROW(failureOf<CancelledError>(dropped));
    EXPECT_FALSE(successor.done());

    TaskProbe<QString> joining(auth.validClientToken());
    EXPECT_EQ(rig.http.count("/v1/clienttoken"), 2);
    auth.logout();
    ASSERT_TRUE(waitUntilDone(joining));
    ASSERT_TRUE(waitUntilDone(successor));
}

// A stored device identifier is kept only at exactly 40 characters. A shorter, longer or missing
// value is replaced by 40 lowercase hex digits, which are written back to defaults. Either way,
// the identifier stays the same across calls and survives logout.
TEST(SpotifyTokens, DeviceIdentifierIsKeptOnlyWhenFortyCharactersLong) {
    struct Case {
        std::optional<QString> stored;
        bool kept;
    };
    const Case cases[] = {
        {QString(40, 'a'), true},
        {QString(39, 'a'), false},
        {QString(41, 'a'), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SpotifyTestRig rig;
        if (c.stored)
            rig.defaults.setValue(SpotifyInternalAuth::deviceIDKey, *c.stored);
        SpotifyInternalAuth& auth = rig.start();
        const QString identifier = auth.internalDeviceID();
        if (c.kept) {
            EXPECT_EQ(identifier, *c.stored);
        } else {
            EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(identifier).hasMatch());
            EXPECT_EQ(rig.defaults.text(SpotifyInternalAuth::deviceIDKey), identifier);
        }
        EXPECT_EQ(auth.internalDeviceID(), identifier);
        auth.logout();
        EXPECT_EQ(auth.internalDeviceID(), identifier);
    }
}

// isLoggedInChanged fires only on a real change. A refresh that keeps the login sends nothing, the
// first logout sends one signal, and a second logout, made while already logged out, sends none.
TEST(SpotifyTokens, TheLoginStateIsAnnouncedOnlyWhenItChanges) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token",
                     FakeHttpReply::answer(200, tokenReply("new-access", std::nullopt)));
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(0));
    ASSERT_TRUE(auth.isLoggedIn());
    QSignalSpy changes(&auth, &SpotifyInternalAuth::isLoggedInChanged);

    EXPECT_EQ(runTask(auth.refreshAccessToken()), "new-access"); // new tokens, still logged in
    EXPECT_EQ(changes.count(), 0);
    auth.logout();
    EXPECT_EQ(changes.count(), 1);
    auth.logout();
    EXPECT_EQ(changes.count(), 1);
}
