/*
 * Drives artwork and canvas loading through the service rig's fake HTTP server. It covers choosing
 * an image by size, downloading and scaling it, and falling back to the album's artwork URL. It
 * also checks that local files and the other listed addresses are refused, and that the protobuf
 * canvas reply is read into a map from track id to video URL.
 */
#include "SpotifyServiceRig.h"
#include "services/spotify/SpotifyMedia.h"

#include <QBuffer>
#include <QImage>

namespace {

// A solid square PNG of the given width, as an image server would send it.
QByteArray png(int width) {
    QImage image(width, width, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

Album withArtwork(std::optional<QUrl> url, std::optional<QList<ArtworkImage>> images = {}) {
    Album album = spotifyAlbum(QStringLiteral("a"));
    album.artworkURL = std::move(url);
    album.artworkImages = std::move(images);
    return album;
}

// One canvas entry as the reply carries it: field 1 wraps the video URL in field 2 and the entity
// URI in field 5.
QByteArray canvas(const QString& url, const QString& entity) {
    return wire::bytes(1, wire::text(2, url) + wire::text(5, entity));
}

} // namespace

// Picks the smallest width at or above the size, or the largest when none covers it (1000 gives
// 640). Of two equal widths the first listed wins, so 100 gives i/300, not i/300b.
TEST(SpotifyArtwork, TheSmallestImageThatCoversTheSizeIsChosen) {
    const QList<ArtworkImage> images = {{640, QUrl("https://i/640")},
                                        {64, QUrl("https://i/64")},
                                        {300, QUrl("https://i/300")},
                                        {300, QUrl("https://i/300b")}};
    struct Case {
        int size;
        QString url;
    };
    for (const Case& c :
         {Case{600, "https://i/640"}, Case{100, "https://i/300"}, Case{1000, "https://i/640"},
          Case{10, "https://i/64"}, Case{64, "https://i/64"}, Case{65, "https://i/300"}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(chooseArtworkImage(images, c.size)->url, QUrl(c.url));
    }
    // No images at all gives nothing.
    EXPECT_EQ(chooseArtworkImage({}, 600), std::nullopt);
}

TEST(SpotifyArtwork, TheChosenImageIsDownloadedAndDecodedToTheSize) {
    SpotifyServiceRig rig;
    rig.server.route("GET", "/image/640", FakeHttpReply::answer(200, png(640)));
    const Album album =
        withArtwork(std::nullopt, QList<ArtworkImage>{{64, rig.server.url("/image/64")},
                                                      {640, rig.server.url("/image/640")}});
    const std::optional<QImage> image = rig.run(rig.service->loadArtwork(album, 600));
    ASSERT_TRUE(image);
    // 640 is chosen for 600, and the image is scaled down to exactly 600.
    EXPECT_EQ(image->width(), 600);
    // Only the chosen image is fetched; the 64-wide one never is.
    EXPECT_EQ(rig.server.requests().size(), 1);
    EXPECT_EQ(rig.server.requests()[0].header("Authorization"), ""); // no tokens to the CDN
}

TEST(SpotifyArtwork, AFailedDownloadFallsBackToTheArtworkURLOnce) {
    SpotifyServiceRig rig;
    rig.server.route("GET", "/image/gone", FakeHttpReply::drop());
    rig.server.route("GET", "/image/empty", FakeHttpReply::answer(404));
    rig.server.route("GET", "/image/cover", FakeHttpReply::answer(200, png(100)));
    const QList<ArtworkImage> gone{{640, rig.server.url("/image/gone")}};
    // The only listed image fails with a dropped connection, so the artwork URL is fetched
    // instead. With no artwork URL the load fails, and a 404 on the artwork URL fails too.
    EXPECT_TRUE(
        rig.run(rig.service->loadArtwork(withArtwork(rig.server.url("/image/cover"), gone), 600)));
    EXPECT_FALSE(rig.run(rig.service->loadArtwork(withArtwork(std::nullopt, gone), 600)));
    EXPECT_FALSE(
        rig.run(rig.service->loadArtwork(withArtwork(rig.server.url("/image/empty")), 600)));
    // A single track's album: its artwork URL.
    Album single = singleTrack(QStringLiteral("t"), QStringLiteral("a"));
    single.artworkURL = rig.server.url("/image/cover");
    EXPECT_TRUE(rig.run(rig.service->loadArtwork(single, 600)));
}

TEST(SpotifyArtwork, OnlyWebAddressesAreFetchedNeverLocalFiles) {
    SpotifyServiceRig rig;
    for (const QString& url :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
          QStringLiteral("http://example.com/image/1"), QStringLiteral("/image/relative"),
          QStringLiteral("http://127.0.0.2:1/x")}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(rig.run(rig.service->loadArtwork(
            withArtwork(QUrl(url), QList<ArtworkImage>{{640, QUrl(url)}}), 600)));
    }
    // None of the refused addresses led to any request being sent.
    EXPECT_TRUE(rig.http.sent.isEmpty());
}

// Only track entities in the reply count. The first URL for t1 wins over the second, and t9 is
// kept though it was not asked for. The episode, the empty URL and the file URL are dropped.
TEST(SpotifyCanvas, CanvasesAreMappedByTrackTheFirstWinning) {
    SpotifyServiceRig rig;
    const QString video = rig.server.url("/v/1.mp4").toString();
    rig.server.route(
        "POST", "/canvaz-cache/v0/canvases",
        FakeHttpReply::answer(
            200, canvas(video, "spotify:track:t1") +
                     canvas(rig.server.url("/v/2.mp4").toString(), "spotify:track:t1") +
                     canvas("https://cdn.example/c.mp4", "spotify:track:t9") +
                     canvas(video, "spotify:episode:e1") + canvas("", "spotify:track:t2") +
                     canvas("file:///home/user/x.mp4", "spotify:track:t3")));
    const QHash<QString, QUrl> urls = rig.run(rig.service->loadCanvasURLs({}, {"t1", "t2", "t3"}));
    EXPECT_EQ(urls, (QHash<QString, QUrl>{{"t1", QUrl(video)},
                                          {"t9", QUrl("https://cdn.example/c.mp4")}}));
    const RecordedRequest request = rig.requestsTo("/canvaz-cache/v0/canvases").value(0);
    // The body holds one field 1 per asked track, each wrapping the full track URI in field 1, in
    // the asked order.
    EXPECT_EQ(request.body, wire::bytes(1, wire::text(1, "spotify:track:t1")) +
                                wire::bytes(1, wire::text(1, "spotify:track:t2")) +
                                wire::bytes(1, wire::text(1, "spotify:track:t3")));
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Accept"), "application/protobuf");
}

TEST(SpotifyCanvas, NothingAskedNothingSentAndFailuresGiveNothing) {
    SpotifyServiceRig rig;
    EXPECT_TRUE(rig.run(rig.service->loadCanvasURLs({}, {})).isEmpty());
    EXPECT_TRUE(rig.server.requests().isEmpty());
    // Two replies in turn: a server error, then a body that does not parse; both give an empty
    // map.
    rig.server.route("POST", "/canvaz-cache/v0/canvases",
                     {FakeHttpReply::answer(500), FakeHttpReply::answer(200, "\x07")});
    EXPECT_TRUE(rig.run(rig.service->loadCanvasURLs({}, {"t1"})).isEmpty());
    EXPECT_TRUE(rig.run(rig.service->loadCanvasURLs({}, {"t1"})).isEmpty());
}
