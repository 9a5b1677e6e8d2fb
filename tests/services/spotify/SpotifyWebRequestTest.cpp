/*
 * Tests SpotifyInternalService::sendWebRequest against a fake server: the headers and body it
 * sends, its single retry after a 401, how statuses become messages, and which paths it refuses to
 * send. WebRequestRig extends SpotifyTestRig with a logged-in auth, a served client token and a
 * service built on both; its send helper waits for the task and returns the finished probe.
 * webRequests keeps only requests under /web/, so token and client-token traffic are not counted.
 * ownHeaders strips the headers the HTTP layer adds, so the rest can be compared in order.
 */
#include "SpotifyTestRig.h"
#include "model/MusicServiceError.h"
#include "platform/NetworkError.h"
#include "services/spotify/SpotifyInternalService.h"

#include "fakes/FakeSpotifyDesktop.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The browser User-Agent that each web request is expected to send.
const QByteArray userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 "
                             "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

// A logged-in user with a fresh access token and a client token on offer.
struct WebRequestRig : SpotifyTestRig {
    GestureSwitch gestureSwitch;
    // settings is built from the base's defaults and gestureSwitch, so gestureSwitch must stay
    // declared above it for member initialization order.
    SettingsStore settings{defaults, gestureSwitch};
    FakeSpotifyDesktop desktop;
    // A fixed seed makes the generator's output the same on every run.
    QRandomGenerator random{1};
    std::unique_ptr<SpotifyInternalService> service;

    // Serves a client token lasting 1209600 seconds, so it doesn't run out during a test, and
    // starts with the access token "access-1". The service is created after start, so it receives
    // the started auth.
    explicit WebRequestRig(qint64 accessTokenLifetime = 3600) {
        server.route("POST", "/v1/clienttoken",
                     FakeHttpReply::answer(200, clientTokenReply("client-1", 1209600)));
        start(tokensExpiringIn(accessTokenLifetime, "access-1"));
        service = std::make_unique<SpotifyInternalService>(
            *auth, http, configuration(),
            SpotifyServiceContext{settings, defaults, scheduler, desktop, random, QString()});
    }

    // Always asks for application/x-protobuf as Accept. Callers read the result or the failure
    // from the returned probe.
    TaskProbe<QByteArray> send(QString path, QByteArray method = "GET",
                               std::optional<QByteArray> body = std::nullopt,
                               std::optional<QByteArray> contentType = std::nullopt) {
        TaskProbe<QByteArray> probe(
            service->sendWebRequest(path, method, body, contentType, "application/x-protobuf"));
        waitUntilDone(probe);
        return probe;
    }

    QList<RecordedRequest> webRequests() const {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests())
            if (request.path().startsWith("/web/"))
                found.append(request);
        return found;
    }
};

// Returns the MusicServiceError the task failed with. A successful task throws logic_error, so the
// test fails.
MusicServiceError serviceFailure(const TaskProbe<QByteArray>& probe) {
    try {
        probe.get();
    } catch (const MusicServiceError& error) {
        return error;
    }
    throw std::logic_error("no MusicServiceError");
}

// The headers of a request, without those the HTTP layer adds on its own.
HttpHeaders ownHeaders(const RecordedRequest& request) {
    static const QList<QByteArray> added = {"Host", "Content-Length", "Connection",
                                            "Accept-Encoding", "Accept-Language"};
    HttpHeaders own;
    for (const auto& header : request.headers)
        if (!added.contains(header.first))
            own.append(header);
    return own;
}

} // namespace

// Headers must appear in this exact order: bearer access token, client-token, User-Agent, Accept,
// then Content-Type only when there is a body. A GET drops the content type it was given, and a
// POST body without one is sent as application/x-protobuf. The query string passes unchanged into
// the request target.
TEST(SpotifyWebRequest, SendsBothTokensAndTheFixedHeadersInOrder) {
    struct Case {
        QByteArray method;
        std::optional<QByteArray> body;
        std::optional<QByteArray> contentType;
        std::optional<QByteArray> sentContentType;
    };
    const Case cases[] = {
        {"GET", std::nullopt, "application/json", std::nullopt},
        {"POST", QByteArray("\x08\x01", 2), std::nullopt, "application/x-protobuf"},
        {"POST", QByteArray("{}"), "application/json", "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        WebRequestRig rig;
        rig.server.route(c.method, "/web/v1/thing", FakeHttpReply::answer(200, "reply"));
        const TaskProbe<QByteArray> probe =
            rig.send("/web/v1/thing?decorate=a,b&from=0", c.method, c.body, c.contentType);
        EXPECT_EQ(probe.get(), "reply");
        const RecordedRequest request = rig.webRequests().value(0);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, "/web/v1/thing?decorate=a,b&from=0");
        HttpHeaders expected = {{"Authorization", "Bearer access-1"},
                                {"client-token", "client-1"},
                                {"User-Agent", userAgent},
                                {"Accept", "application/x-protobuf"}};
        if (c.sentContentType)
            expected.append({"Content-Type", *c.sentContentType});
        EXPECT_EQ(ownHeaders(request), expected);
        EXPECT_EQ(request.body, c.body.value_or(QByteArray()));
    }
}

// A 401 triggers one token refresh and an identical resend. The resend carries the new bearer
// token, the same client token and body, and the same number of headers; the route's second reply
// supplies the 200.
TEST(SpotifyWebRequest, A401RenewsTheAccessTokenOnceAndSendsAgain) {
    WebRequestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("access-2", {})));
    rig.server.route("POST", "/web/paging",
                     {FakeHttpReply::answer(401), FakeHttpReply::answer(200, "page")});
    const TaskProbe<QByteArray> probe = rig.send("/web/paging", "POST", QByteArray("body"));
    EXPECT_EQ(probe.get(), "page");
    const QList<RecordedRequest> sent = rig.webRequests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-2");
    EXPECT_EQ(sent[1].header("client-token"), "client-1");
    EXPECT_EQ(sent[1].body, "body");
    EXPECT_EQ(ownHeaders(sent[1]).size(), ownHeaders(sent[0]).size());
}

// A 403 gets the Premium hint and any other failure gets the generic message, each naming the path
// with its query. After a 401 the request is sent once more, and a second 401 is reported as is.
// The token endpoint is asked once per 401 retry, that is replies.size() - 1 times: 0 for a lone
// 403, 1 for 401 then 403.
TEST(SpotifyWebRequest, StatusesBecomeMessagesThatNameThePath) {
    struct Case {
        QList<FakeHttpReply> replies;
        QString message;
    };
    const Case cases[] = {
        {{FakeHttpReply::answer(403)},
         "Spotify refused that request (403) at /web/x?y=1. It may be a part of Spotify that "
         "needs Premium."},
        {{FakeHttpReply::answer(500)}, "Spotify didn't accept that request (500) at /web/x?y=1."},
        {{FakeHttpReply::answer(404)}, "Spotify didn't accept that request (404) at /web/x?y=1."},
        {{FakeHttpReply::answer(401), FakeHttpReply::answer(401)},
         "Spotify didn't accept that request (401) at /web/x?y=1."},
        {{FakeHttpReply::answer(401), FakeHttpReply::answer(403)},
         "Spotify refused that request (403) at /web/x?y=1. It may be a part of Spotify that "
         "needs Premium."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        WebRequestRig rig;
        rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("a2", {})));
        rig.server.route("GET", "/web/x", c.replies);
        const MusicServiceError error = serviceFailure(rig.send("/web/x?y=1"));
        EXPECT_EQ(error.kind(), MusicServiceError::Kind::sourceUnavailable);
        EXPECT_EQ(error.description(), c.message);
        EXPECT_EQ(rig.requestsTo("/api/token").size(), c.replies.size() - 1);
    }
}

// A 204 yields an empty body rather than an error.
TEST(SpotifyWebRequest, A204GivesAnEmptyBody) {
    WebRequestRig rig;
    rig.server.route("POST", "/web/command", FakeHttpReply::answer(204));
    EXPECT_EQ(rig.send("/web/command", "POST", QByteArray("{}")).get(), QByteArray());
}

// If the refresh after a 401 is refused with 400, the auth logs out and the request fails as
// spotifyNotAuthorized without being sent again.
TEST(SpotifyWebRequest, A401WhoseRefreshIsRefusedLogsOut) {
    WebRequestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(400));
    rig.server.route("GET", "/web/x", FakeHttpReply::answer(401));
    const MusicServiceError error = serviceFailure(rig.send("/web/x"));
    EXPECT_EQ(error.kind(), MusicServiceError::Kind::spotifyNotAuthorized);
    EXPECT_FALSE(rig.auth->isLoggedIn());
    EXPECT_EQ(rig.webRequests().size(), 1);
}

// When logged out, the request fails before anything is sent. A dropped connection comes out as
// NetworkError, not wrapped in a MusicServiceError.
TEST(SpotifyWebRequest, TokenAndNetworkFailuresPassThroughUnchanged) {
    WebRequestRig loggedOut;
    loggedOut.auth->logout();
    EXPECT_EQ(serviceFailure(loggedOut.send("/web/x")).kind(),
              MusicServiceError::Kind::spotifyNotAuthorized);
    EXPECT_TRUE(loggedOut.webRequests().isEmpty());

    WebRequestRig dropped;
    dropped.server.route("GET", "/web/x", FakeHttpReply::drop());
    const TaskProbe<QByteArray> probe = dropped.send("/web/x");
    EXPECT_THROW(probe.get(), NetworkError);
}

// Paths that don't stay on the web API host are refused before any request, each with "Couldn't
// reach Spotify.". That covers a missing leading slash, an '@' prefix, a '.' prefix that would
// extend the host name, and an unencoded space.
TEST(SpotifyWebRequest, APathThatWouldLeaveTheWebApiHostIsNotSent) {
    for (const QString path : {"web/x", "@127.0.0.2/web/x", ".evil.example/x", "/web/x y"}) {
        SCOPED_TRACE(path.toStdString());
        WebRequestRig rig;
        const MusicServiceError error = serviceFailure(rig.send(path));
        EXPECT_EQ(error.description(), "Couldn't reach Spotify.");
        EXPECT_FALSE(rig.http.sent.contains(path));
        EXPECT_TRUE(rig.webRequests().isEmpty());
    }
}

// Five requests in a row reuse one cached client token, so only one client-token request is made.
TEST(SpotifyWebRequest, EveryRequestCarriesTheCachedClientToken) {
    WebRequestRig rig;
    rig.server.route("GET", "/web/x", FakeHttpReply::answer(200, "ok"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rig.send("/web/x").get(), "ok");
    const QList<RecordedRequest> sent = rig.webRequests();
    ASSERT_EQ(sent.size(), 5);
    for (const RecordedRequest& request : sent)
        EXPECT_EQ(request.header("client-token"), "client-1");
    EXPECT_EQ(rig.requestsTo("/v1/clienttoken").size(), 1);
}

// Three requests started before any of them finishes share a single client-token request, and each
// still sends the token.
TEST(SpotifyWebRequest, RequestsStartedTogetherShareOneClientTokenAndAllSendIt) {
    WebRequestRig rig;
    rig.server.route("GET", "/web/x", FakeHttpReply::answer(200, "ok"));
    QList<TaskProbe<QByteArray>> probes;
    for (int i = 0; i < 3; ++i)
        probes.append(TaskProbe<QByteArray>(rig.service->sendWebRequest(
            QStringLiteral("/web/x"), "GET", std::nullopt, std::nullopt, "application/json")));
    for (const TaskProbe<QByteArray>& probe : probes) {
        ASSERT_TRUE(waitUntilDone(probe));
        EXPECT_EQ(probe.get(), "ok");
    }
    const QList<RecordedRequest> sent = rig.webRequests();
    ASSERT_EQ(sent.size(), 3);
    for (const RecordedRequest& request : sent)
        EXPECT_EQ(request.header("client-token"), "client-1");
    EXPECT_EQ(rig.requestsTo("/v1/clienttoken").size(), 1);
}
