/*
 * Tests readLoopbackRedirect, which reads the raw bytes of the browser's request to the loopback
 * redirect and accepts it only when its state matches the expected one. It also tests
 * loopbackReply, which builds the HTML page sent back to the browser. The table cases run one at a
 * time under SCOPED_TRACE, so a failure names its case.
 */
#include "services/spotify/LoopbackRedirect.h"

#include <gtest/gtest.h>

namespace {

// One table row: the raw bytes (nullopt when none were read), whether the request should be
// accepted, and the code expected, if any.
struct Case {
    const char* name;
    std::optional<QByteArray> bytes;
    bool accepted;
    std::optional<QString> code;
};

// Wraps a target in a complete GET request, with headers and the closing blank line.
QByteArray request(const QByteArray& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:5000\r\nAccept: */*\r\n\r\n";
}

} // namespace

TEST(LoopbackRedirect, FindsTheCodeOnlyWithTheExpectedState) {
    const QString expected = QStringLiteral("st-ate_1");
    // Only the target in the first request line is read, and its path is ignored. Values are
    // percent-decoded with + left as it is, and the first of a repeated key counts. The state must
    // match exactly, including case. A bad escape or invalid UTF-8 anywhere in the bytes rejects
    // the whole request.
    const Case cases[] = {
        {"good", request("/login?code=abc&state=st-ate_1"), true, QStringLiteral("abc")},
        {"path is not examined", request("/favicon.ico?state=st-ate_1&code=x"), true,
         QStringLiteral("x")},
        {"percent-decoded, plus kept", request("/login?code=a%2Fb+c&state=st-ate_1"), true,
         QStringLiteral("a/b+c")},
        {"first of a repeated state counts", request("/login?state=st-ate_1&state=bad&code=c"),
         true, QStringLiteral("c")},
        {"first of a repeated code counts", request("/login?code=1&code=2&state=st-ate_1"), true,
         QStringLiteral("1")},
        {"later good state does not count", request("/login?state=bad&state=st-ate_1&code=c"),
         false, std::nullopt},
        {"accepted without code", request("/login?state=st-ate_1"), true, std::nullopt},
        {"empty code is a code", request("/login?code=&state=st-ate_1"), true, QString()},
        {"code without = is ignored", request("/login?code&state=st-ate_1"), true, std::nullopt},
        {"wrong state", request("/login?code=abc&state=other"), false, std::nullopt},
        {"state differs in case", request("/login?code=abc&state=ST-ATE_1"), false, std::nullopt},
        {"no state", request("/login?code=abc"), false, std::nullopt},
        {"no query", request("/favicon.ico"), false, std::nullopt},
        {"no bytes", std::nullopt, false, std::nullopt},
        {"empty bytes", QByteArray(), false, std::nullopt},
        {"invalid UTF-8", "GET /login?code=a&state=st-ate_1 HTTP/1.1\r\n\xff\r\n", false,
         std::nullopt},
        {"one piece only", "GET\r\n", false, std::nullopt},
        {"extra spaces are dropped", "GET   /login?code=z&state=st-ate_1   HTTP/1.1\r\n", true,
         QStringLiteral("z")},
        {"request line cut short", "GET /login?code=k&state=st-ate_1", true, QStringLiteral("k")},
        {"bad percent escape", request("/login?code=%zz&state=st-ate_1"), false, std::nullopt},
        {"only the first line is read", "GET /x HTTP/1.1\r\nGET /login?code=a&state=st-ate_1\r\n",
         false, std::nullopt},
    };
    // Acceptance and code are checked apart, since a matching state without a code= item is
    // accepted with no code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopbackRedirect redirect = readLoopbackRedirect(c.bytes, expected);
        EXPECT_EQ(redirect.accepted, c.accepted);
        EXPECT_EQ(redirect.code, c.code);
    }
}

// With no expected state, nothing is accepted, not even a request whose state is empty.
TEST(LoopbackRedirect, NothingIsAcceptedWithoutAnExpectedState) {
    const LoopbackRedirect redirect =
        readLoopbackRedirect(request("/login?code=abc&state="), std::nullopt);
    EXPECT_FALSE(redirect.accepted);
    EXPECT_FALSE(redirect.code);
}

TEST(LoopbackRedirect, TheReplySaysWhetherTheLoginGoesOn) {
    // Builds the full response: the status line, the HTML content type, a Content-Length equal to
    // the body's size, and Connection: close before the body.
    const auto message = [](const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    };
    // The two outcomes differ only in their HTML body.
    EXPECT_EQ(loopbackReply(LoopbackOutcome::loggedIn),
              message("<html><body><h1>Logged in to Spotify</h1><p>You can close this tab and "
                      "return to Murrelow.</p></body></html>"));
    EXPECT_EQ(loopbackReply(LoopbackOutcome::notCompleted),
              message("<html><body><h1>Spotify login did not complete</h1><p>You can close this "
                      "tab and try again from Murrelow.</p></body></html>"));
}
