#include "platform/NetworkHttpClient.h"
#include "base/Error.h"
#include "fakes/FakeHttpServer.h"
#include "platform/HttpCancellation.h"
#include "platform/NetworkError.h"
#include "support/TaskRunner.h"

#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class NetworkHttpClientTest : public ::testing::Test {
protected:
    HttpRequest request(const QByteArray& method, const QString& target) const {
        HttpRequest request;
        request.method = method;
        request.url = server.url(target);
        return request;
    }
    HttpResponse send(HttpRequest request) { return runTask(client.send(std::move(request))); }

    // Runs the event loop until the server has seen `count` requests.
    bool waitForRequests(qsizetype count) {
        return QTest::qWaitFor([&] { return server.requests().size() >= count; });
    }

    FakeHttpServer server;
    NetworkHttpClient client;
};

QList<QByteArray> names(const HttpHeaders& headers) {
    QList<QByteArray> result;
    for (const auto& header : headers)
        result.append(header.first);
    return result;
}

TEST_F(NetworkHttpClientTest, EveryStatusIsAReplyWithItsBodyAndHeaders) {
    for (int status : {200, 204, 400, 401, 403, 404, 418, 429, 500, 503}) {
        SCOPED_TRACE(status);
        const QByteArray body =
            status == 204 ? QByteArray() : "body of " + QByteArray::number(status);
        const QByteArray path = "/status/" + QByteArray::number(status);
        server.route("GET", path, FakeHttpReply::answer(status, body, {{"X-Trace", "t1"}}));

        const HttpResponse response = send(request("GET", QString::fromLatin1(path)));

        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, body);
        EXPECT_EQ(response.header("x-trace"), "t1");
    }
}

TEST_F(NetworkHttpClientTest, RequestsWithoutACompleteReplyAreTransportFailures) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl refusedUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort()));
    closed.close();
    server.route("GET", "/drop", FakeHttpReply::drop());
    server.route("GET", "/hang", FakeHttpReply::hang());
    // The status line arrives, then the body stalls or is cut off: the reply is incomplete.
    server.route("GET", "/stall", FakeHttpReply::answer(200, "short", {{"Content-Length", "100"}}));
    server.route(
        "GET", "/cut",
        FakeHttpReply::answer(200, "short", {{"Content-Length", "100"}, {"Connection", "close"}}));

    struct Case {
        const char* name;
        QUrl url;
        QString description; // empty: any platform text
    };
    const QString timedOut = QStringLiteral("The request timed out.");
    const QList<Case> cases = {
        {"refused", refusedUrl, {}},
        {"dropped", server.url("/drop"), {}},
        {"hung", server.url("/hang"), timedOut},
        {"stalled body", server.url("/stall"), timedOut},
        {"body cut off", server.url("/cut"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest req;
        req.url = c.url;
        req.timeout = 200ms;
        try {
            send(req);
            ADD_FAILURE() << "no failure";
        } catch (const NetworkError& error) {
            EXPECT_FALSE(error.description().isEmpty());
            if (!c.description.isEmpty()) {
                EXPECT_EQ(error.description(), c.description);
            }
        }
    }
}

TEST_F(NetworkHttpClientTest, OnlyWebAddressesAreLoaded) {
    for (const char* url : {"file:///etc/hostname", "data:text/plain,hello", "ftp://127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        HttpRequest req;
        req.url = QUrl(QString::fromLatin1(url));
        EXPECT_THROW(send(req), NetworkError);
    }
}

TEST_F(NetworkHttpClientTest, CancellingAbortsTheRequestInFlight) {
    server.route("GET", "/hang", FakeHttpReply::hang());
    HttpRequest req = request("GET", "/hang");
    req.cancellation = std::make_shared<HttpCancellation>();
    TaskProbe<HttpResponse> probe(client.send(req));
    ASSERT_TRUE(waitForRequests(1));

    req.cancellation->cancel();
    EXPECT_FALSE(probe.done()) << "cancel() must not finish the send inside itself";

    ASSERT_TRUE(waitUntilDone(probe, 5s));
    EXPECT_THROW(probe.get(), CancelledError);
}

TEST_F(NetworkHttpClientTest, ACancelledTokenSendsNothing) {
    HttpRequest req = request("GET", "/anything");
    req.cancellation = std::make_shared<HttpCancellation>();
    req.cancellation->cancel();
    EXPECT_THROW(send(req), CancelledError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NetworkHttpClientTest, HeadersGoOutInTheGivenOrderWithTheirNamesAsGiven) {
    server.route("POST", "/connect", FakeHttpReply::answer(200));
    HttpRequest req = request("POST", "/connect");
    req.headers = {{"Authorization", "Bearer a.b"},
                   {"client-token", "ct"},
                   {"User-Agent", "Agent/1"},
                   {"Accept", "application/json"},
                   {"Content-Type", "application/x-protobuf"}};
    req.body = "x";
    send(req);

    ASSERT_EQ(server.requests().size(), 1);
    const HttpHeaders sent = server.requests().first().headers;
    HttpHeaders ours;
    QList<QByteArray> added;
    for (const auto& header : sent) {
        if (req.headers.contains(header))
            ours.append(header);
        else
            added.append(header.first.toLower());
    }
    EXPECT_EQ(ours, req.headers);
    // What Qt adds of its own; nothing else may appear.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (QList<QByteArray>{"accept-encoding", "accept-language", "connection",
                                        "content-length", "host"}))
        << names(sent).join(", ").toStdString();
}

TEST_F(NetworkHttpClientTest, BodiesAndTargetsArriveByteForByte) {
    QByteArray body;
    for (int i = 0; i < 256; ++i)
        body.append(char(i));
    body += "\r\n\r\nGET / HTTP/1.1\r\n";
    server.route("POST", "/collection/v2/paging", FakeHttpReply::answer(200, body));
    const QString target = "/collection/v2/paging?decorate=revision,attributes&from=0&name=a%2Fb";
    HttpRequest post = request("POST", target);
    post.body = body;

    const HttpResponse response = send(post);
    send(request("GET", "/plain"));

    ASSERT_EQ(server.requests().size(), 2);
    const RecordedRequest recorded = server.requests()[0];
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.target, target.toLatin1());
    EXPECT_EQ(recorded.body, body);
    EXPECT_EQ(recorded.header("content-length"), QByteArray::number(body.size()));
    EXPECT_EQ(response.body, body);

    const RecordedRequest plain = server.requests()[1];
    EXPECT_TRUE(plain.body.isEmpty());
    EXPECT_TRUE(plain.header("Content-Length").isEmpty());
    EXPECT_TRUE(plain.header("Content-Type").isEmpty());
}

TEST_F(NetworkHttpClientTest, CookiesAreNeitherKeptNorSent) {
    server.route("GET", "/set", FakeHttpReply::answer(200, {}, {{"Set-Cookie", "sid=1; Path=/"}}));
    server.route("GET", "/next", FakeHttpReply::answer(200));
    send(request("GET", "/set"));
    send(request("GET", "/next"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[1].header("Cookie").isEmpty());
}

TEST_F(NetworkHttpClientTest, RedirectsOfEqualSafetyAreFollowedButNeverDowngraded) {
    server.route("GET", "/old", FakeHttpReply::answer(302, {}, {{"Location", "/new"}}));
    server.route("GET", "/new", FakeHttpReply::answer(200, "moved"));
    const HttpResponse response = send(request("GET", "/old"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "moved");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].target, "/new");

    // A redirect that cannot be followed is handed back as the redirect reply.
    server.route("GET", "/nowhere", FakeHttpReply::answer(302));
    EXPECT_EQ(send(request("GET", "/nowhere")).status, 302);

    // An https to http hop needs a TLS peer to show; the request carries the policy that refuses
    // it.
    const QNetworkRequest qt = NetworkHttpClient::networkRequest(request("GET", "/old"));
    EXPECT_EQ(qt.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              QNetworkRequest::NoLessSafeRedirectPolicy);
}

TEST_F(NetworkHttpClientTest, DestroyingTheClientEndsItsRequests) {
    server.route("GET", "/hang", FakeHttpReply::hang());
    auto doomed = std::make_unique<NetworkHttpClient>();
    HttpRequest req = request("GET", "/hang");
    TaskProbe<HttpResponse> probe(doomed->send(req));
    ASSERT_TRUE(waitForRequests(1));
    doomed.reset();
    ASSERT_TRUE(waitUntilDone(probe, 5s));
    EXPECT_THROW(probe.get(), CancelledError);
}

} // namespace
