/*
 * Tests artwork loading at two levels. A pure helper picks the decode size and scales encoded
 * bytes down. The service's loadArtwork runs against the fake Music app and is checked by the
 * cover's colour, the returned size and the exact artwork scripts sent. The fixture's album gives
 * each track a distinct cover colour, so the colour returned shows which track supplied it.
 */
#include "MusicAppFixture.h"

#include "services/applemusic/ArtworkThumbnail.h"
#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QBuffer>
#include <QColor>

namespace {

// Encodes a solid-colour image as PNG bytes, used as a track's artwork data.
QByteArray png(int width, int height, QColor color = Qt::red) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ArtworkThumbnailTest, DecodesAtTwiceTheSizeNeverBelow128AndNeverScalesUp) {
    // The decode size is twice the request, with a floor of 128. So 20 and 64 both give 128, 100
    // gives 200 and 600 gives 1200.
    const std::vector<std::pair<int, int>> sizes{{20, 128}, {64, 128}, {100, 200}, {600, 1200}};
    for (const auto& [requested, decoded] : sizes)
        EXPECT_EQ(artworkDecodeSize(requested), decoded) << requested;

    // Each case is the source size, the maximum side and the expected size. A 1300x650 source
    // capped at 1200 keeps its 2:1 ratio as 1200x600. A 500x1500 source becomes 400x1200. A
    // 100x100 source stays unchanged because it is never enlarged.
    const std::vector<std::tuple<QSize, int, QSize>> cases{
        {{1300, 650}, 1200, {1200, 600}},
        {{500, 1500}, 1200, {400, 1200}},
        {{100, 100}, 1200, {100, 100}},
    };
    for (const auto& [source, max, expected] : cases) {
        const std::optional<QImage> image =
            artworkThumbnail(png(source.width(), source.height()), max);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), expected);
    }
    // Bytes that don't decode give no image rather than an error.
    EXPECT_EQ(artworkThumbnail(QByteArray("not an image"), 1200), std::nullopt);
}

class ArtworkTest : public MusicAppFixture {
protected:
    // Album "Covers" by "Artist": C1 without artwork, C2 blue, C3 green.
    QList<FakeMusicApp::Track> covers() {
        QList<FakeMusicApp::Track> tracks;
        for (int i = 1; i <= 3; ++i) {
            FakeMusicApp::Track t;
            t.persistentID = QStringLiteral("C%1").arg(i);
            t.name = QStringLiteral("Song %1").arg(i);
            t.album = QStringLiteral("Covers");
            t.artist = QStringLiteral("Artist");
            t.trackNumber = i;
            // Database IDs 11, 12 and 13 are the arguments expected in the artworkByDatabaseID
            // scripts below.
            t.databaseID = 10 + i;
            tracks.append(t);
        }
        // Index 1 is C2 and index 2 is C3; C1 keeps empty artwork.
        tracks[1].artwork = png(1300, 1300, Qt::blue);
        tracks[2].artwork = png(300, 300, Qt::green);
        return tracks;
    }
    const Album album = libraryAlbum(QStringLiteral("Covers|Artist"), QStringLiteral("Covers"),
                                     QStringLiteral("Artist"));
    // Each cover is one colour, so the top-left pixel identifies it. No image gives an invalid
    // QColor, which matches none of the expected colours.
    static QColor colorOf(const std::optional<QImage>& image) {
        return image ? image->pixelColor(0, 0) : QColor();
    }
    // Keeps only the scripts that fetch artwork data, so count and listing scripts don't affect
    // the comparisons.
    QStringList artworkScripts() const {
        QStringList found;
        for (const QString& script : music.scripts())
            if (script.contains(QStringLiteral("data of artwork 1")))
                found.append(script);
        return found;
    }
};

TEST_F(ArtworkTest, TheFirstKnownTrackWithACoverGivesItByDatabaseID) {
    music.setLibrary(covers());
    // Loading a page first makes the album's tracks and their database IDs known to the service.
    // Clearing the scripts afterwards leaves only the artwork requests to compare.
    libraryPage(0, 40);
    music.clearScripts();
    const std::optional<QImage> image = runTask(service->loadArtwork(album, 600));
    EXPECT_EQ(colorOf(image), QColor(Qt::blue));
    // C1 is asked first and has no cover. C2's 1300-pixel cover, requested at 600, is decoded at
    // 1200.
    EXPECT_EQ(image->size(), QSize(1200, 1200));
    EXPECT_EQ(artworkScripts(), (QStringList{MusicAppScripts::artworkByDatabaseID(11),
                                             MusicAppScripts::artworkByDatabaseID(12)}));
}

TEST_F(ArtworkTest, AnAlbumWithoutKnownTracksIsReadByNameOnceThenTriedInAlbumOrder) {
    QList<FakeMusicApp::Track> tracks = covers();
    // The library now lists C3, C2, C1. The expected scripts still ask 11, then 12, then C3, which
    // is track-number order rather than library order.
    std::reverse(tracks.begin(), tracks.end());
    tracks[0].databaseID = 0;  // C3, no database ID: asked by persistent ID
    tracks[1].artwork.clear(); // C2 has none either
    music.setLibrary(tracks);
    const std::optional<QImage> image = runTask(service->loadArtwork(album, 20));
    EXPECT_EQ(colorOf(image), QColor(Qt::green));
    EXPECT_EQ(image->size(), QSize(128, 128)); // the 300-pixel cover at 128 at most
    EXPECT_EQ(music.scripts().count(MusicAppScripts::albumTracks(QStringLiteral("Covers"))), 1);
    EXPECT_EQ(artworkScripts(), (QStringList{MusicAppScripts::artworkByDatabaseID(11),
                                             MusicAppScripts::artworkByDatabaseID(12),
                                             MusicAppScripts::artworkByPersistentID("C3")}));
    // The fetch served the cover only: the track list was not cached.
    EXPECT_FALSE(QFile::exists(service->trackCacheFile()));
}

TEST_F(ArtworkTest, ASingleTrackFindsItsCoverInAnotherPlaylist) {
    FakeMusicApp::Track streamed;
    streamed.persistentID = QStringLiteral("S\"1");
    streamed.album = QStringLiteral("Stream");
    streamed.artwork = png(64, 64, Qt::yellow);
    // The track exists only in a playlist, so the service sends the fallback script for it.
    music.setPlaylists({{"Mix", "M", {}, {streamed}}});
    Album single;
    // A single-track album: id and trackID both hold the persistent ID.
    single.id = single.trackID.emplace(streamed.persistentID);
    EXPECT_EQ(colorOf(runTask(service->loadArtwork(single, 600))), QColor(Qt::yellow));
    EXPECT_EQ(artworkScripts(), QStringList{MusicAppScripts::artworkByPersistentIDWithFallback(
                                    streamed.persistentID)});
}

TEST_F(ArtworkTest, NoCoverIsNoImageAndAClosedAppIsNotAsked) {
    QList<FakeMusicApp::Track> tracks = covers();
    for (FakeMusicApp::Track& t : tracks)
        t.artwork = t.persistentID == QStringLiteral("C3") ? QByteArray("garbage") : QByteArray();
    music.setLibrary(tracks);
    EXPECT_EQ(runTask(service->loadArtwork(album, 600)), std::nullopt);

    music.setLibrary(covers());
    music.setRunning(false);
    music.clearScripts();
    Album single;
    single.id = single.trackID.emplace(QStringLiteral("C2"));
    // With Music closed, both the album path and the single-track path fail without sending a
    // script or launching the app.
    EXPECT_EQ(failureOf(service->loadArtwork(album, 600)), QStringLiteral("Music isn't running."));
    EXPECT_EQ(failureOf(service->loadArtwork(single, 600)), QStringLiteral("Music isn't running."));
    EXPECT_TRUE(music.scripts().isEmpty());
    EXPECT_EQ(music.launches(), 0);
}

} // namespace
