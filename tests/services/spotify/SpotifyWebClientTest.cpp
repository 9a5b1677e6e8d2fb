// The web client on its own: its requests end with it.

#include "services/spotify/SpotifyWebClient.h"
#include "SpotifyTestRig.h"
#include "base/Error.h"

#include <gtest/gtest.h>

// Both ways of sending through SpotifyWebClient, the token-carrying sendWebRequest and the raw
// send, must end in CancelledError when the client is destroyed while the reply to /held never
// comes.
TEST(SpotifyWebClient, ItsRequestsEndWhenItIsDestroyed) {
    struct Case {
        const char* name;
        QCoro::Task<QByteArray> (*start)(SpotifyWebClient& client, const QUrl& origin);
    };
    const Case cases[] = {
        {"web request",
         [](SpotifyWebClient& client, const QUrl&) {
             return client.sendWebRequest(QStringLiteral("/held"), "GET", std::nullopt,
                                          std::nullopt, "application/json");
         }},
        {"plain send",
         [](SpotifyWebClient& client, const QUrl& origin) -> QCoro::Task<QByteArray> {
             HttpRequest request;
             request.url = origin;
             request.url.setPath(QStringLiteral("/held"));
             QCoro::Task<HttpResponse> send = client.send(request);
             const HttpResponse response = co_await std::move(send);
             co_return response.body;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyTestRig rig;
        rig.server.route("POST", "/v1/clienttoken",
                         FakeHttpReply::answer(200, clientTokenReply("client-1", 1209600)));
        rig.server.route("GET", "/held", FakeHttpReply::hang());
        rig.start(rig.tokensExpiringIn(3600));
        const SpotifyConfiguration configuration = rig.configuration();
        auto client = std::make_unique<SpotifyWebClient>(*rig.auth, rig.http, configuration);
        TaskProbe<QByteArray> probe(c.start(*client, configuration.webApiOrigin));
        // Waits for the request to reach the server, so destruction interrupts a request already
        // in flight.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !rig.requestsTo("/held").isEmpty(); }, socketWait));

        // Destroying the client must finish the probe synchronously: done() is checked right after
        // reset, without waiting on the event loop.
        client.reset();
        ASSERT_TRUE(probe.done()) << "still waiting after the client is gone";
        EXPECT_THROW(probe.get(), CancelledError);
    }
}
