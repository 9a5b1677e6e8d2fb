// Redirects of the Spotify service's requests: those with credentials stay within their own
// origin, covers go only to secure or configured places.

#include "SpotifyServiceRig.h"

#include <QBuffer>
#include <QImage>

namespace {

// Runs `call` and gives the description of the `Error` it throws, or "no failure" when it returns,
// so each case compares one string either way; exceptions of other types pass through.
QString failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.description();
    }
    return QStringLiteral("no failure");
}

// Encodes an 8×8 solid image as PNG in memory, so the fake servers answer with bytes the service
// can decode as a real cover.
QByteArray png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

TEST(SpotifyRedirects, RequestsWithCredentialsDoNotFollowARedirectToAnotherHost) {
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path; // the request that is redirected
        std::function<QString(SpotifyServiceRig&)> call;
        QString failure;
    };
    // The request each case starts from. In the middle cases the redirect sits on a request the
    // service makes along the way to it, not on the web call itself.
    const auto webRequest = [](SpotifyServiceRig& rig) {
        return failureOf([&] {
            rig.run(rig.service->sendWebRequest("/web/x", "GET", std::nullopt, std::nullopt,
                                                "application/json"));
        });
    };
    // Clearing the stored username makes the service ask the pathfinder endpoint for it, which is
    // where this case puts its redirect.
    const auto username = [](SpotifyServiceRig& rig) {
        rig.settings.setSpotifyUsername({});
        return failureOf([&] { rig.run(rig.service->currentUsername()); });
    };
    const Case cases[] = {
        {"web API", "GET", "/web/x", webRequest,
         "Spotify didn't accept that request (307) at /web/x."},
        {"token refresh after a 401", "POST", "/api/token", webRequest,
         "Murrelow needs you to log in to Spotify again to show your albums."},
        {"client token", "POST", "/v1/clienttoken", webRequest,
         "Couldn't get a Spotify client token (307)."},
        {"username", "POST", "/pathfinder/v2/query", username,
         "Couldn't read your Spotify username (Pathfinder 307: )."},
    };
    // A fresh rig and a fresh second server for each case, so requests recorded in one case never
    // count in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotifyServiceRig rig;
        FakeHttpServer elsewhere;
        elsewhere.setHandler([](const RecordedRequest&) { return FakeHttpReply::answer(200); });
        // The 401 on the web call drives the service into a token refresh and a client token
        // request, the places where the middle cases redirect.
        rig.server.route("GET", "/web/x", FakeHttpReply::answer(401));
        // The redirect points at the same path on the other server, so a followed redirect would
        // be recorded there.
        rig.server.route(
            c.method, c.path,
            FakeHttpReply::answer(307, {}, {{"Location", elsewhere.url(c.path).toEncoded()}}));

        EXPECT_EQ(c.call(rig).toStdString(), c.failure.toStdString());
        // The message alone is not enough: a redirect that was followed and then failed would
        // still leave a request on the other server.
        EXPECT_TRUE(elsewhere.requests().isEmpty());
    }
}

TEST(SpotifyRedirects, ARedirectWithinTheOriginIsFollowedWithTheTokens) {
    SpotifyServiceRig rig;
    // A relative `Location` resolves against the rig's own server, so the redirect stays within
    // the origin.
    rig.server.route("GET", "/web/old", FakeHttpReply::answer(307, {}, {{"Location", "/web/new"}}));
    rig.server.route("GET", "/web/new", FakeHttpReply::answer(200, "moved"));
    EXPECT_EQ(rig.run(rig.service->sendWebRequest("/web/old", "GET", std::nullopt, std::nullopt,
                                                  "application/json")),
              "moved");
    // The followed request still carries the bearer token the rig started with.
    EXPECT_EQ(rig.requestsTo("/web/new").value(0).header("Authorization"),
              "Bearer access-token-0001");
}

TEST(SpotifyRedirects, ACoverFollowsARedirectOnlyToASecureOrConfiguredPlace) {
    SpotifyServiceRig rig;
    FakeHttpServer elsewhere; // plain HTTP and not configured
    elsewhere.route("GET", "/cover", FakeHttpReply::answer(200, png()));
    rig.server.route("GET", "/cover", FakeHttpReply::answer(200, png()));
    // A relative redirect stays on the rig's server, which the configuration names as the image
    // origin.
    rig.server.route("GET", "/image/here",
                     FakeHttpReply::answer(302, {}, {{"Location", "/cover"}}));
    rig.server.route(
        "GET", "/image/away",
        FakeHttpReply::answer(302, {}, {{"Location", elsewhere.url("/cover").toEncoded()}}));
    Album album;
    album.id = QStringLiteral("a");

    album.artworkURL = rig.server.url("/image/here");
    EXPECT_TRUE(rig.run(rig.service->loadArtwork(album, 64)));
    album.artworkURL = rig.server.url("/image/away");
    // A redirect to a plain HTTP server outside the configuration gives no cover, and the check
    // below shows nothing was fetched from there.
    EXPECT_FALSE(rig.run(rig.service->loadArtwork(album, 64)));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}
