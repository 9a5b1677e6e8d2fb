/*
 * Checks FakeHttpServer's routing through a real NetworkHttpClient. Replies registered for one
 * route are given in turn, with the last one repeating. A route with a predicate wins only when
 * its predicate matches, an unknown path gets 404, and sequential requests reuse one connection.
 */
#include "fakes/FakeHttpServer.h"
#include "platform/NetworkHttpClient.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

namespace {

HttpRequest get(const QUrl& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

TEST(FakeHttpServerTest, RoutesAnswerInTurnAndTheLastRepeats) {
    FakeHttpServer server;
    NetworkHttpClient client;
    // The list form answers 500 first, then 200 from then on.
    server.route("GET", "/token", {FakeHttpReply::answer(500), FakeHttpReply::answer(200, "ok")});
    // A second route on the same path, taken only when the request carries X-Beta: 1; requests
    // without that header still reach the list route.
    server.route("GET", "/token", FakeHttpReply::answer(201, "beta"),
                 [](const RecordedRequest& r) { return r.header("X-Beta") == "1"; });

    QList<int> statuses;
    for (int i = 0; i < 3; ++i)
        statuses.append(runTask(client.send(get(server.url("/token?attempt=1")))).status);
    HttpRequest beta = get(server.url("/token"));
    beta.headers = {{"X-Beta", "1"}};
    statuses.append(runTask(client.send(beta)).status);
    statuses.append(runTask(client.send(get(server.url("/unknown")))).status);

    // Traced: 500 and 200 from the list, 200 again because the last reply repeats, 201 from the
    // predicate route, 404 for the unknown path.
    EXPECT_EQ(statuses, (QList<int>{500, 200, 200, 201, 404}));
    // Sequential requests share one kept-alive connection.
    EXPECT_EQ(server.connectionCount(), 1);
}

} // namespace
