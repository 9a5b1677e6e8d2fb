#include "SpotifyTestRig.h"
#include "services/spotify/LoopbackConnection.h"
#include "services/spotify/LoopbackListener.h"
#include "services/spotify/LoopbackRedirect.h"
#include "services/spotify/Pkce.h"

#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// The browser's side of a login: the authorize page it was sent to.
struct AuthorizePage {
    QUrl url;
    QUrlQuery query;
    quint16 port() const {
        return QUrl(query.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
    }
    // Taken in the query's default form, so it can be put back into a redirect query string
    // unchanged.
    QString state() const { return query.queryItemValue("state"); }
};

// Uses the most recent opened URL, so after a second startLogin this is the second page.
// QList::value yields an empty QUrl when nothing was opened.
AuthorizePage lastAuthorizePage(const RecordingWorkspace& workspace) {
    const QUrl url = workspace.openedUrls.value(workspace.openedUrls.size() - 1);
    // The query is read fully encoded so that QUrlQuery keeps escapes such as %2F apart from
    // literal characters.
    return {url, QUrlQuery(url.query(QUrl::FullyEncoded))};
}

// A browser connection to the loopback listener.
class BrowserConnection {
public:
    // Connects to IPv4 loopback only and waits up to five seconds; callers that depend on the
    // socket check connected() first.
    explicit BrowserConnection(quint16 port) {
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        m_connected = m_socket.waitForConnected(5000);
    }
    bool connected() const { return m_connected; }
    void send(const QByteArray& bytes) {
        // flush pushes the bytes into the socket at once, so the listener can read the request
        // before the test starts waiting in reply().
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Models a browser that connects and then leaves without sending a request.
    void close() { m_socket.disconnectFromHost(); }
    // Everything the listener sent until it closed the connection.
    QByteArray reply() {
        // The reply checks say what came when the connection stays open.
        std::ignore = QTest::qWaitFor(
            [&] {
                // Reading inside the wait gathers bytes as they arrive; the wait ends once the
                // listener has closed and the socket is unconnected, or when socketWait runs out.
                m_received += m_socket.readAll();
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            socketWait);
        // A last read picks up whatever was still buffered when the wait ended, whether it ended
        // by close or by timeout.
        m_received += m_socket.readAll();
        return m_received;
    }

private:
    QTcpSocket m_socket;
    // Accumulates across calls, so a second reply() returns the earlier bytes as well.
    QByteArray m_received;
    bool m_connected = false;
};

// The query goes in as given, so the caller writes its percent-encoding; code=c%2Bo/de reaches the
// listener exactly like that.
QByteArray redirect(const QString& query) {
    return "GET /login?" + query.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

bool listening(quint16 port) {
    // A fresh connection attempt with a two-second limit: true while the listener still accepts
    // new connections.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return probe.waitForConnected(2000);
}

} // namespace

TEST(SpotifyLogin, OpensTheAuthorizePageWithAPkceChallengeForALoopbackRedirect) {
    SpotifyTestRig rig;
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    // Exactly one page is opened per login.
    ASSERT_EQ(rig.workspace.openedUrls.size(), 1);
    const AuthorizePage page = lastAuthorizePage(rig.workspace);
    EXPECT_EQ(page.url.adjusted(QUrl::RemoveQuery), rig.server.url("/authorize"));
    QStringList names;
    // Collected in order, so the comparison below also checks the order of the query parameters.
    for (const auto& [name, value] : page.query.queryItems())
        names.append(name);
    EXPECT_EQ(names, QStringList({"client_id", "response_type", "redirect_uri", "scope",
                                  "code_challenge", "code_challenge_method", "state"}));
    const auto value = [&](const char* name) {
        return page.query.queryItemValue(name, QUrl::FullyDecoded);
    };
    EXPECT_EQ(value("client_id"), "1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c");
    EXPECT_EQ(value("response_type"), "code");
    // The listener's port is only known at run time, so the expected redirect URI is rebuilt from
    // the page's own port.
    EXPECT_EQ(value("redirect_uri"), QStringLiteral("http://127.0.0.1:%1/login").arg(page.port()));
    EXPECT_EQ(value("scope"), "user-library-read playlist-read-private "
                              "playlist-read-collaborative user-read-private streaming");
    // An S256 challenge is an unpadded base64url SHA-256 digest: 32 bytes give 43 characters.
    EXPECT_EQ(value("code_challenge").size(), 43);
    EXPECT_EQ(value("code_challenge_method"), "S256");
    EXPECT_EQ(value("state").size(), 22);
    // The listener is already up when the page opens, before any browser arrives.
    EXPECT_TRUE(listening(page.port()));
}

TEST(SpotifyLogin, AGoodRedirectExchangesTheCodeAndStoresTheTokens) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token",
                     FakeHttpReply::answer(200, tokenReply("access-1", "refresh-1", 3600)));
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    const AuthorizePage page = lastAuthorizePage(rig.workspace);

    BrowserConnection browser(page.port());
    // The code holds an escaped plus and a bare slash. In the exchange body the plus must stay
    // escaped and the slash must become %2F, so the code is decoded once and then re-encoded as a
    // form value.
    browser.send(redirect("code=c%2Bo/de&state=" + page.state()));
    // The existing comment's point: the loggedIn page is only written once the tokens have been
    // stored.
    EXPECT_EQ(browser.reply(), loopbackReply(LoopbackOutcome::loggedIn));
    // The page comes once the tokens are in.
    EXPECT_TRUE(auth.isLoggedIn());

    const RecordedRequest exchange = rig.requestsTo("/api/token").value(0);
    EXPECT_EQ(exchange.header("Content-Type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromLatin1(exchange.body));
    // The verifier is random, so the test takes it from the request and checks it against the
    // page's challenge instead of fixing it.
    const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
    // Compared byte for byte, so the field order grant_type, code, redirect_uri, client_id,
    // code_verifier and each escape are all part of the check.
    EXPECT_EQ(
        exchange.body,
        "grant_type=authorization_code&code=c%2Bo%2Fde&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
            QByteArray::number(page.port()) +
            "%2Flogin&client_id=1f3e5d7c9b0a2f4e6d8c0b1a3f5e7d9c&code_verifier=" +
            verifier.toLatin1());
    EXPECT_EQ(codeChallenge(verifier), page.query.queryItemValue("code_challenge"));
    // The stored expiry is the rig's virtual now plus the 3600-second lifetime given in the token
    // reply.
    const StoredTokens expected{"access-1", "refresh-1",
                                rig.scheduler.currentDateTime().addSecs(3600)};
    EXPECT_EQ(rig.storedTokens(), expected);
    // A completed login stops the listener.
    EXPECT_FALSE(listening(page.port()));
}

TEST(SpotifyLogin, UnusableRedirectsGetThePageStopTheListenerAndExchangeNothing) {
    struct Case {
        const char* name;
        // Each generator gets the page's real state, so the "no code" and "refused" cases differ
        // from a good redirect only in the field they leave out.
        std::function<QByteArray(const QString& state)> request; // empty: sends nothing
    };
    const Case cases[] = {
        {"wrong state", [](const QString&) { return redirect("code=abc&state=wrong"); }},
        {"no state", [](const QString&) { return redirect("code=abc"); }},
        {"no code", [](const QString& state) { return redirect("state=" + state); }},
        {"refused in the browser",
         [](const QString& state) { return redirect("error=access_denied&state=" + state); }},
        {"site icon",
         [](const QString&) { return QByteArray("GET /favicon.ico HTTP/1.1\r\n\r\n"); }},
        {"empty connection", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps one case's listener and requests out of the next.
        SpotifyTestRig rig;
        SpotifyInternalAuth& auth = rig.start();
        auth.startLogin();
        const AuthorizePage page = lastAuthorizePage(rig.workspace);
        BrowserConnection browser(page.port());
        ASSERT_TRUE(browser.connected());
        // With a request, the listener must answer with the notCompleted page. With none there is
        // no page to check, only that the listener goes away.
        if (c.request) {
            browser.send(c.request(page.state()));
            EXPECT_EQ(browser.reply(), loopbackReply(LoopbackOutcome::notCompleted));
        } else {
            browser.close();
            browser.reply();
            // The stop follows the close asynchronously, so this polls instead of checking once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !listening(page.port()); }, socketWait));
        }
        EXPECT_FALSE(listening(page.port()));
        // No HTTP request of any kind was sent, so no token exchange was tried.
        EXPECT_TRUE(rig.http.sent.isEmpty());
        EXPECT_FALSE(auth.isLoggedIn());
    }
}

TEST(SpotifyLogin, AConnectionAcceptedBeforeTheListenerStoppedStillCompletesTheLogin) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("a", "r")));
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    const AuthorizePage page = lastAuthorizePage(rig.workspace);
    // Both connect before any request is sent, so both are accepted while the listener is still
    // up.
    BrowserConnection early(page.port());
    BrowserConnection later(page.port());
    ASSERT_TRUE(early.connected() && later.connected());

    // Right state, no code: the login waits on, but the listener takes no new connection.
    early.send(redirect("state=" + page.state()));
    EXPECT_EQ(early.reply(), loopbackReply(LoopbackOutcome::notCompleted));
    // One unusable redirect stops new connections while the login goes on, as the later connection
    // shows.
    EXPECT_FALSE(listening(page.port()));
    EXPECT_TRUE(rig.http.sent.isEmpty());

    later.send(redirect("code=abc&state=" + page.state()));
    EXPECT_EQ(later.reply(), loopbackReply(LoopbackOutcome::loggedIn));
    // The token exchange completes asynchronously after the page is sent, so the test waits for
    // the login state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return auth.isLoggedIn(); }, socketWait));
}

TEST(SpotifyLogin, OnlyTheFirstBytesOfALongRequestAreRead) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("a", "r")));
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    const AuthorizePage page = lastAuthorizePage(rig.workspace);
    BrowserConnection browser(page.port());
    // chopped(2) drops the final CRLF so that a 20000-byte header can be appended. The request
    // line with code and state comes first, and that alone completes the login.
    browser.send(redirect("code=abc&state=" + page.state()).chopped(2) +
                 "X-Pad: " + QByteArray(20000, 'x') + "\r\n\r\n");
    EXPECT_EQ(browser.reply(), loopbackReply(LoopbackOutcome::loggedIn));
    EXPECT_TRUE(QTest::qWaitFor([&] { return auth.isLoggedIn(); }, socketWait));
}

TEST(SpotifyLogin, ASecondLoginReplacesTheFirstListenerAndState) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("a", "r")));
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    const AuthorizePage first = lastAuthorizePage(rig.workspace);
    // A second startLogin while the first is pending: its page gets a new port and a new state.
    auth.startLogin();
    const AuthorizePage second = lastAuthorizePage(rig.workspace);
    // The first login's listener is already closed when the second page opens.
    EXPECT_FALSE(listening(first.port()));
    EXPECT_NE(first.state(), second.state());

    BrowserConnection stale(second.port());
    // The first login's state, sent to the second listener, is refused like any wrong state, and
    // that listener then stops too.
    stale.send(redirect("code=abc&state=" + first.state()));
    EXPECT_EQ(stale.reply(), loopbackReply(LoopbackOutcome::notCompleted));
    EXPECT_TRUE(rig.http.sent.isEmpty());
    EXPECT_FALSE(listening(second.port()));
}

TEST(SpotifyLogin, TheListenerStopsAfterFiveMinutesWhicheverLoginIsCurrent) {
    SpotifyTestRig rig;
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    // Virtual time only; the listener stop is driven by the rig's scheduler.
    rig.scheduler.advance(200s);
    auth.startLogin(); // its own stop comes at 500 s; the first one's at 300 s stops it
    const AuthorizePage page = lastAuthorizePage(rig.workspace);
    rig.scheduler.advance(99s);
    // At 299 s the first login's five-minute stop has not yet come.
    EXPECT_TRUE(listening(page.port()));
    rig.scheduler.advance(1s);
    // At 300 s, five minutes after the first startLogin, the second login's listener is gone.
    EXPECT_FALSE(listening(page.port()));
    rig.scheduler.advance(300s); // the second stop finds nothing to stop
}

TEST(SpotifyLogin, AFailedExchangeStoresNothingAndThePageSaysSo) {
    struct Case {
        const char* name;
        FakeHttpReply reply;
    };
    const Case cases[] = {
        {"refused", FakeHttpReply::answer(400, "{\"error\":\"invalid_grant\"}")},
        {"no refresh token", FakeHttpReply::answer(200, tokenReply("a", std::nullopt))},
        {"unreadable", FakeHttpReply::answer(200, "<html>")},
        {"no reply", FakeHttpReply::drop()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyTestRig rig;
        rig.server.route("POST", "/api/token", c.reply);
        SpotifyInternalAuth& auth = rig.start();
        auth.startLogin();
        const AuthorizePage page = lastAuthorizePage(rig.workspace);
        BrowserConnection browser(page.port());
        browser.send(redirect("code=abc&state=" + page.state()));
        EXPECT_EQ(browser.reply(), loopbackReply(LoopbackOutcome::notCompleted));
        // The exchange was attempted in every case, so the failure comes from its reply and not
        // from the redirect.
        EXPECT_FALSE(rig.requestsTo("/api/token").isEmpty());
        EXPECT_FALSE(auth.isLoggedIn());
        // Nothing is stored, so the rig's stored-token result tests false.
        EXPECT_FALSE(rig.storedTokens());
    }
}

TEST(SpotifyLogin, ALoginKeepsTheEarlierTokensUntilItsExchangeSucceeds) {
    SpotifyTestRig rig;
    rig.server.route("POST", "/api/token", FakeHttpReply::answer(200, tokenReply("new", "r2")));
    // Starting with stored tokens that are still valid for an hour means the user is logged in
    // before startLogin.
    SpotifyInternalAuth& auth = rig.start(rig.tokensExpiringIn(3600));
    auth.startLogin();
    // Starting a login does not clear the earlier tokens; they keep working until the exchange
    // succeeds.
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(runTask(auth.validAccessToken()), "old-access");
    const AuthorizePage page = lastAuthorizePage(rig.workspace);
    BrowserConnection browser(page.port());
    browser.send(redirect("code=abc&state=" + page.state()));
    browser.reply();
    // Polls for the stored access token to change, because the page may arrive before the new
    // tokens are visible to this check.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.storedTokens()->accessToken == "new"; }, socketWait));
    EXPECT_EQ(runTask(auth.validAccessToken()), "new");
}

TEST(LoopbackListener, ListensOnIPv4LoopbackOnly) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.listen());
    EXPECT_EQ(listener.address(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(listener.port(), 0);
    EXPECT_TRUE(listening(listener.port()));
    // Every other interface address, IPv6 loopback included, must refuse the listener's port.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            continue;
        SCOPED_TRACE(address.toString().toStdString());
        QTcpSocket outside;
        outside.connectToHost(address, listener.port());
        EXPECT_FALSE(outside.waitForConnected(2000));
    }
}

namespace {

// Filled by captureWarning while it is installed as the Qt message handler; cleared before use.
QStringList capturedWarnings;

// Records messages of every type, since the type argument is ignored.
void captureWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedWarnings.append(message);
}

} // namespace

TEST(SpotifyLogin, ABrowserThatResetsBeforeTheReplyIsClosedQuietly) {
    SpotifyTestRig rig;
    SpotifyInternalAuth& auth = rig.start();
    auth.startLogin();
    const AuthorizePage page = lastAuthorizePage(rig.workspace);
    capturedWarnings.clear();
    // The previous handler is kept so it can be restored once the wait is over.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), page.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(redirect("state=" + page.state()));
        socket.waitForBytesWritten(2000);
        // A zero linger time turns the close into a reset.
        const linger resetOnClose{1, 0};
        // SO_LINGER with l_onoff 1 and l_linger 0 makes the following abort send a reset instead
        // of a normal close.
        setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose,
                   sizeof resetOnClose);
        socket.abort();
    }
    // Sending a state with no code makes the listener stop accepting, and the reset arrives before
    // its reply.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listening(page.port()); }, socketWait));
    // The closing connection has done all it does once it is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return auth.findChildren<LoopbackConnection*>().isEmpty(); },
                                socketWait));
    // Restored only after the connection objects are gone, so any message logged while closing has
    // been captured.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(listening(page.port()));
    // The reset must be handled without any Qt message.
    EXPECT_EQ(capturedWarnings, QStringList());
}
