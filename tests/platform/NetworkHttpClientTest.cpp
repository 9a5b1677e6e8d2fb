/*
 * Tests NetworkHttpClient against local FakeHttpServer instances. It covers statuses, transport
 * failures and time-outs, which URL schemes may be loaded, cancellation, header order, byte-exact
 * bodies, cookies, redirect policy, body size limits and deadlines. The fixture builds requests
 * aimed at its server and runs each send to the end with runTask. Tests that must watch a send in
 * flight hold it in a TaskProbe and drive the event loop until the server has recorded the
 * request. Failures come out of the send as NetworkError or CancelledError exceptions.
 */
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
    // Only method and URL are set; every other field keeps its HttpRequest default.
    HttpRequest request(const QByteArray& method, const QString& target) const {
        HttpRequest request;
        request.method = method;
        request.url = server.url(target);
        return request;
    }
    // Any exception the send's task ends with comes out of this call, which is what the
    // EXPECT_THROW checks rely on.
    HttpResponse send(HttpRequest request) { return runTask(client.send(std::move(request))); }

    // Runs the event loop until the server has seen `count` requests.
    bool waitForRequests(qsizetype count) {
        // qWaitFor gives up after its default wait and then returns false, which the callers turn
        // into a failed ASSERT.
        return QTest::qWaitFor([&] { return server.requests().size() >= count; });
    }

    FakeHttpServer server;
    NetworkHttpClient client;
};

// Header names only, joined into failure messages so a wrong header set can be read at a glance.
QList<QByteArray> names(const HttpHeaders& headers) {
    QList<QByteArray> result;
    for (const auto& header : headers)
        result.append(header.first);
    return result;
}

TEST_F(NetworkHttpClientTest, EveryStatusIsAReplyWithItsBodyAndHeaders) {
    for (int status : {200, 204, 400, 401, 403, 404, 418, 429, 500, 503}) {
        SCOPED_TRACE(status);
        // 204 carries no body, so an empty one is expected for it.
        const QByteArray body =
            status == 204 ? QByteArray() : "body of " + QByteArray::number(status);
        const QByteArray path = "/status/" + QByteArray::number(status);
        server.route("GET", path, FakeHttpReply::answer(status, body, {{"X-Trace", "t1"}}));

        const HttpResponse response = send(request("GET", QString::fromLatin1(path)));

        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, body);
        // The route sets X-Trace but the lookup uses lower case, so header lookup ignores case.
        EXPECT_EQ(response.header("x-trace"), "t1");
    }
}

TEST_F(NetworkHttpClientTest, RequestsWithoutACompleteReplyAreTransportFailures) {
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener right after leaves a port
    // where the connection is refused.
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
    // Only the hung and stalled cases trip the 200 ms silence limit, so only they must carry the
    // fixed time-out text.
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

// Qt's warnings while it lives.
class QtWarnings {
public:
    // The handler is a plain function pointer, so the collected texts and the previous handler
    // live in static members. The constructor clears texts left by the last instance.
    QtWarnings() {
        s_texts.clear();
        s_previous = qInstallMessageHandler(collect);
    }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    // Copying is barred because each copy's destructor would reinstall the handler again.
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    QStringList texts() const { return s_texts; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg)
            s_texts.append(text);
        // Every message is passed on, so Qt's normal output is unchanged.
        s_previous(type, context, text);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_texts;
};

TEST_F(NetworkHttpClientTest, ATimedOutRequestIsNotReadAfterItsAbort) {
    server.route("GET", "/hang", FakeHttpReply::hang());
    server.route("GET", "/stall", FakeHttpReply::answer(200, "short", {{"Content-Length", "100"}}));
    server.route("GET", "/trickle",
                 FakeHttpReply::stream(200, "a", 20ms, {{"Content-Length", "100000"}}));
    struct Case {
        const char* target;
        std::chrono::milliseconds silence;
        std::chrono::milliseconds deadline;
    };
    // /hang and /stall go silent, so the 200 ms silence limit ends them. /trickle sends a byte
    // every 20 ms and is never silent, so only the 300 ms deadline can end it.
    const Case cases[] = {
        {"/hang", 200ms, 5s},    // Qt's own time-out
        {"/stall", 200ms, 5s},   // Qt's, after a first part of the body
        {"/trickle", 5s, 300ms}, // the deadline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const QtWarnings warnings;
        HttpRequest req = request("GET", QString::fromLatin1(c.target));
        req.timeout = c.silence;
        req.limits.deadline = c.deadline;
        EXPECT_THROW(send(req), NetworkError);
        // Such as "QIODevice::read (QNetworkReplyHttpImpl): device not open".
        EXPECT_EQ(warnings.texts().filter(QStringLiteral("QIODevice")).join('\n').toStdString(),
                  "");
    }
}

TEST_F(NetworkHttpClientTest, OnlyWebAddressesAreLoaded) {
    // Each non-HTTP scheme throws NetworkError.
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

    // cancel() only asks; the send must end later from the event loop, with CancelledError.
    req.cancellation->cancel();
    EXPECT_FALSE(probe.done()) << "cancel() must not finish the send inside itself";

    ASSERT_TRUE(waitUntilDone(probe, 5s));
    EXPECT_THROW(probe.get(), CancelledError);
}

TEST_F(NetworkHttpClientTest, ACancelledTokenSendsNothing) {
    HttpRequest req = request("GET", "/anything");
    req.cancellation = std::make_shared<HttpCancellation>();
    // The token is cancelled before the send starts, so it throws and the server records nothing.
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
    // A sent header counts as ours only when both name and value match one we gave. Anything else
    // is collected, lower-cased, as added by Qt.
    for (const auto& header : sent) {
        if (req.headers.contains(header))
            ours.append(header);
        else
            added.append(header.first.toLower());
    }
    // Comparing lists also checks order and the exact spelling of each name.
    EXPECT_EQ(ours, req.headers);
    // What Qt adds of its own; nothing else may appear.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (QList<QByteArray>{"accept-encoding", "accept-language", "connection",
                                        "content-length", "host"}))
        << names(sent).join(", ").toStdString();
}

TEST_F(NetworkHttpClientTest, BodiesAndTargetsArriveByteForByte) {
    QByteArray body;
    // Every byte value 0 to 255 appears, followed by text shaped like a header end and a new
    // request line. Any framing by content rather than by Content-Length would split this body.
    for (int i = 0; i < 256; ++i)
        body.append(char(i));
    body += "\r\n\r\nGET / HTTP/1.1\r\n";
    server.route("POST", "/collection/v2/paging", FakeHttpReply::answer(200, body));
    // The comma and the escaped slash must reach the server exactly as written.
    const QString target = "/collection/v2/paging?decorate=revision,attributes&from=0&name=a%2Fb";
    HttpRequest post = request("POST", target);
    post.body = body;

    const HttpResponse response = send(post);
    // A GET without a body sends neither Content-Length nor Content-Type, as checked below.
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
    // The cookie set by the first reply must not come back on the second request.
    EXPECT_TRUE(server.requests()[1].header("Cookie").isEmpty());
}

TEST_F(NetworkHttpClientTest, RedirectsAreFollowedOnlyWhereTheRequestMayGo) {
    FakeHttpServer elsewhere;
    elsewhere.route("GET", "/there", FakeHttpReply::answer(200, "elsewhere"));
    const QByteArray there = elsewhere.url("/there").toEncoded();
    server.route("GET", "/new", FakeHttpReply::answer(200, "moved"));
    server.route("GET", "/old", FakeHttpReply::answer(302, {}, {{"Location", "/new"}}));
    server.route("GET", "/away", FakeHttpReply::answer(307, {}, {{"Location", there}}));
    server.route("GET", "/nowhere", FakeHttpReply::answer(302));
    server.route("GET", "/file",
                 FakeHttpReply::answer(302, {}, {{"Location", "file:///etc/hosts"}}));
    server.route("GET", "/loop", FakeHttpReply::answer(302, {}, {{"Location", "/loop"}}));

    const std::function<bool(const QUrl&)> anywhere = [](const QUrl&) { return true; };
    // Lets a redirect go only to the fixture server's own origin.
    const std::function<bool(const QUrl&)> onlyHere = [&](const QUrl& url) {
        return sameOrigin(url, server.baseUrl());
    };
    struct Case {
        const char* name;
        QString target;
        std::function<bool(const QUrl&)> mayRedirectTo;
        int status;
        QByteArray body;
        qsizetype sentHere;
        qsizetype sentElsewhere;
    };
    // Without a policy only same-origin redirects are followed, so the 307 is returned as it is. A
    // policy that allows the target lets the hop go to the other server. A missing Location or a
    // file: URL ends the chain even under anywhere. A loop is followed maxRedirects times, so the
    // server sees 1 + maxRedirects requests and the last 302 is returned.
    const Case cases[] = {
        {"within the origin", "/old", {}, 200, "moved", 2, 0},
        {"to another origin", "/away", {}, 307, {}, 1, 0},
        {"to another origin it may go to", "/away", anywhere, 200, "elsewhere", 1, 1},
        {"to another origin it may not go to", "/away", onlyHere, 307, {}, 1, 0},
        {"without a location", "/nowhere", anywhere, 302, {}, 1, 0},
        {"off the web", "/file", anywhere, 302, {}, 1, 0},
        {"in a loop", "/loop", {}, 302, {}, 1 + HttpClient::maxRedirects, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both servers keep their requests across cases, so each case counts only the requests it
        // adds.
        const qsizetype here = server.requests().size();
        const qsizetype away = elsewhere.requests().size();
        HttpRequest req = request("GET", c.target);
        req.mayRedirectTo = c.mayRedirectTo;

        const HttpResponse response = send(req);

        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(server.requests().size() - here, c.sentHere);
        EXPECT_EQ(elsewhere.requests().size() - away, c.sentElsewhere);
    }
}

TEST_F(NetworkHttpClientTest, ARedirectedPostGoesOnAsAGetOnlyWhereTheStatusSaysSo) {
    server.route("GET", "/next", FakeHttpReply::answer(200, "got"));
    server.route("POST", "/next", FakeHttpReply::answer(200, "posted"));
    struct Case {
        int status;
        QByteArray method; // of the second hop
    };
    // 301, 302 and 303 go on as a GET without the body or Content-Type. 307 and 308 repeat the
    // POST with its body. Authorization survives in every case because the hop stays on the same
    // origin.
    for (const Case& c : {Case{301, "GET"}, Case{302, "GET"}, Case{303, "GET"}, Case{307, "POST"},
                          Case{308, "POST"}}) {
        SCOPED_TRACE(c.status);
        const QByteArray path = "/moved/" + QByteArray::number(c.status);
        server.route("POST", path, FakeHttpReply::answer(c.status, {}, {{"Location", "/next"}}));
        HttpRequest post = request("POST", QString::fromLatin1(path));
        post.headers = {{"Authorization", "Bearer a"}, {"Content-Type", "application/json"}};
        post.body = "{}";

        send(post);

        const RecordedRequest hop = server.requests().last();
        EXPECT_EQ(hop.method, c.method);
        EXPECT_EQ(hop.header("Authorization"), "Bearer a"); // the same origin
        const bool keepsBody = c.method == "POST";
        EXPECT_EQ(hop.body, keepsBody ? QByteArray("{}") : QByteArray());
        EXPECT_EQ(hop.header("Content-Type").isEmpty(), !keepsBody);
    }
}

TEST_F(NetworkHttpClientTest, ABodyPastItsLimitIsCutOffAsItArrives) {
    const QByteArray limitText = "The server's reply was larger than 1 kB.";
    server.route("GET", "/fits", FakeHttpReply::answer(200, QByteArray(1024, 'a')));
    server.route("GET", "/over", FakeHttpReply::answer(200, QByteArray(1025, 'a')));
    // These never end: the limit must stop them, not a time-out.
    server.route("GET", "/announced",
                 FakeHttpReply::answer(200, "a", {{"Content-Length", "100000000"}}));
    server.route("GET", "/endless",
                 FakeHttpReply::stream(200, QByteArray(300, 'a'), 10ms, {{"Connection", "close"}}));
    struct Case {
        const char* target;
        QByteArray failure; // empty: the body arrives whole
    };
    // 1024 bytes fit exactly, and a single byte more fails with the 1 kB text.
    for (const Case& c : {Case{"/fits", {}}, Case{"/over", limitText},
                          Case{"/announced", limitText}, Case{"/endless", limitText}}) {
        SCOPED_TRACE(c.target);
        HttpRequest req = request("GET", QString::fromLatin1(c.target));
        req.limits.maxBodySize = 1024;
        try {
            const HttpResponse response = send(req);
            EXPECT_TRUE(c.failure.isEmpty());
            EXPECT_EQ(response.body.size(), 1024);
        } catch (const NetworkError& error) {
            EXPECT_EQ(error.description().toStdString(), c.failure.toStdString());
        }
    }
}

TEST_F(NetworkHttpClientTest, AReplyThatKeepsTricklingEndsAtTheDeadline) {
    server.route("GET", "/trickle",
                 FakeHttpReply::stream(200, "a", 20ms, {{"Content-Length", "100000"}}));
    server.route("GET", "/redirect", FakeHttpReply::answer(302, {}, {{"Location", "/trickle"}}));
    // The redirect case still fails at 300 ms: the deadline runs across the hop rather than
    // starting anew.
    for (const char* target : {"/trickle", "/redirect"}) {
        SCOPED_TRACE(target);
        HttpRequest req = request("GET", QString::fromLatin1(target));
        req.timeout = 5s; // bytes keep coming: never silent that long
        req.limits.deadline = 300ms;
        try {
            send(req);
            ADD_FAILURE() << "no failure";
        } catch (const NetworkError& error) {
            EXPECT_EQ(error.description(), QStringLiteral("The request timed out."));
        }
    }
}

TEST_F(NetworkHttpClientTest, CancellingNowEndsTheSendsBeforeItReturns) {
    server.route("GET", "/hang", FakeHttpReply::hang());
    HttpCancellation owner;
    HttpRequest req = request("GET", "/hang");
    // Both sends below share a token linked to owner, so cancelling owner reaches them both.
    req.cancellation = HttpCancellation::linkedTo(owner);
    TaskProbe<HttpResponse> first(client.send(req));
    TaskProbe<HttpResponse> second(client.send(req));
    ASSERT_TRUE(waitForRequests(2));

    // Unlike cancel(), cancelNow() must have ended both sends by the time it returns, so done() is
    // checked with no wait.
    owner.cancelNow();

    ASSERT_TRUE(first.done());
    ASSERT_TRUE(second.done());
    EXPECT_THROW(first.get(), CancelledError);
    EXPECT_THROW(second.get(), CancelledError);
    // The same token stays cancelled, so this send throws at once and the server's count stays at
    // 2.
    EXPECT_THROW(send(req), CancelledError); // and nothing more is sent
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(NetworkHttpClientTest, DestroyingTheClientEndsItsRequests) {
    server.route("GET", "/hang", FakeHttpReply::hang());
    auto doomed = std::make_unique<NetworkHttpClient>();
    HttpRequest req = request("GET", "/hang");
    TaskProbe<HttpResponse> probe(doomed->send(req));
    ASSERT_TRUE(waitForRequests(1));
    // Destroying the client while its request hangs must end that send with CancelledError instead
    // of leaving it pending.
    doomed.reset();
    ASSERT_TRUE(waitUntilDone(probe, 5s));
    EXPECT_THROW(probe.get(), CancelledError);
}

} // namespace
