// Each kind of request of the Spotify service has its own body limit and deadline.

#include "SpotifyServiceRig.h"
#include "platform/NetworkError.h"

#include <QBuffer>
#include <QImage>

using namespace std::chrono_literals;

namespace {

// An 8×8 PNG encoded in memory; its exact size becomes the cover's body limit.
QByteArray png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The rig's service and authenticator made anew with `limits`.
void remake(SpotifyServiceRig& rig, const SpotifyRequestLimits& limits) {
    // The limits are read when the authenticator and service are built, so both are made again.
    // The service goes first, since it is built over the authenticator that `start` replaces.
    rig.limits = limits;
    rig.service.reset();
    rig.start(rig.tokensExpiringIn(3600, QStringLiteral("access-token-0001")));
    rig.service = rig.makeService();
}

// What the operation of a kind of request gives, or its failure.
using Outcome = QString;

// `loadArtwork` reports only a bool, so the outcome is a fixed word rather than an error text.
Outcome loadCover(SpotifyServiceRig& rig) {
    Album album;
    album.id = QStringLiteral("a");
    album.artworkURL = rig.server.url("/image/cover");
    return rig.run(rig.service->loadArtwork(album, 64)) ? "cover" : "no cover";
}

// A cut Canvas reply yields an empty list, not an exception, hence the fixed words.
Outcome loadCanvas(SpotifyServiceRig& rig) {
    return rig.run(rig.service->loadCanvasURLs({}, {"t1"})).isEmpty() ? "no canvas" : "canvas";
}

Outcome sendWebRequest(SpotifyServiceRig& rig) {
    try {
        return QString::fromUtf8(rig.run(rig.service->sendWebRequest(
            "/web/x", "GET", std::nullopt, std::nullopt, "application/json")));
    } catch (const Error& error) {
        return error.description();
    }
}

Outcome refreshToken(SpotifyServiceRig& rig) {
    try {
        return rig.run(rig.auth->refreshAccessToken());
    } catch (const Error& error) {
        return error.description();
    }
}

struct Kind {
    const char* name;
    // Points at the member of `SpotifyRequestLimits` that governs this kind, so a test can shrink
    // that one alone and leave the rest at their defaults.
    HttpLimits SpotifyRequestLimits::*limits;
    QByteArray method;
    QByteArray path;
    QByteArray reply;
    Outcome (*call)(SpotifyServiceRig&);
    Outcome whole;  // with the reply
    Outcome failed; // what a failed request gives; empty: the failure itself
};

// Each reply is built once, and its byte size is the limit the first test sets.
const Kind kinds[] = {
    {"cover", &SpotifyRequestLimits::cover, "GET", "/image/cover", png(), loadCover, "cover",
     "no cover"},
    {"Canvas", &SpotifyRequestLimits::canvas, "POST", "/canvaz-cache/v0/canvases",
     wire::bytes(1,
                 wire::text(2, "https://video.example/v.mp4") + wire::text(5, "spotify:track:t1")),
     loadCanvas, "canvas", "no canvas"},
    {"web API", &SpotifyRequestLimits::webApi, "GET", "/web/x", "ok", sendWebRequest, "ok", {}},
    {"token",
     &SpotifyRequestLimits::accounts,
     "POST",
     "/api/token",
     tokenReply("access-2", {}),
     refreshToken,
     "access-2",
     {}},
};

} // namespace

TEST(SpotifyRequestLimits, EachKindOfReplyIsCutOffPastItsOwnLimit) {
    for (const Kind& kind : kinds) {
        // `false` sets the limit to exactly the reply's size. `true` sends one extra space, so the
        // reply is a single byte past the limit.
        for (const bool over : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (over ? ", one byte over" : ", just fits"));
            SpotifyServiceRig rig;
            SpotifyRequestLimits limits;
            (limits.*kind.limits).maxBodySize = kind.reply.size();
            remake(rig, limits);
            rig.server.route(kind.method, kind.path,
                             FakeHttpReply::answer(200, over ? kind.reply + ' ' : kind.reply));

            // Example: for "web API" the reply "ok" sets the limit to 2. Sent as "ok " (3 bytes),
            // the expected failure reads "larger than 2 bytes". Cover and Canvas expect their own
            // empty outcome instead.
            const Outcome expected =
                !over ? kind.whole
                : !kind.failed.isEmpty()
                    ? kind.failed
                    : QStringLiteral("The server's reply was larger than %1 bytes.")
                          .arg(kind.reply.size());
            EXPECT_EQ(kind.call(rig).toStdString(), expected.toStdString());
        }
    }
}

TEST(SpotifyRequestLimits, EachKindOfRequestEndsAtItsOwnDeadline) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        SpotifyServiceRig rig;
        SpotifyRequestLimits limits;
        (limits.*kind.limits).deadline = 300ms;
        remake(rig, limits);
        // The reply promises 100000 bytes but only "a" arrives, with a 20 ms pause, so the 300 ms
        // deadline of the kind under test must end it.
        rig.server.route(kind.method, kind.path,
                         FakeHttpReply::stream(200, "a", 20ms, {{"Content-Length", "100000"}}));

        const Outcome expected =
            kind.failed.isEmpty() ? QStringLiteral("The request timed out.") : kind.failed;
        EXPECT_EQ(kind.call(rig).toStdString(), expected.toStdString());
    }
}
