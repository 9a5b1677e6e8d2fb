/*
 * Tests the JSON form of albums, tracks, playlists and artwork images. Records round-trip through
 * compact JSON text, 64-bit integers stay exact, and optionals that are absent are left out on
 * write. On read, missing or null optionals become absent and unknown keys are ignored. A table of
 * malformed records checks that each decoder rejects the whole record by returning an empty
 * optional.
 */
#include "model/RecordJson.h"

#include "support/JsonValueText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Through JSON text, as the records are stored.
QJsonValue throughText(const QJsonArray& array) {
    // A text that fails to parse would come back as an empty array, which the round-trip
    // comparisons would catch.
    return QJsonDocument::fromJson(QJsonDocument(array).toJson(QJsonDocument::Compact)).array();
}

// Only the four required fields are set; every optional is absent.
Album plainAlbum() {
    return Album{"Blue|Joni Mitchell", "Blue",       "Joni Mitchell", std::nullopt,
                 "Blue|Joni Mitchell", std::nullopt, std::nullopt,    std::nullopt};
}

// Every optional is set, with non-ASCII title text and a URL that carries a query and an escaped
// space.
Album fullAlbum() {
    return Album{"4aawyAB9vmqN3uQ7FjRGTy",
                 "Canción · 歌",
                 "Artíst",
                 QUrl("https://i.scdn.co/image/ab67616d0000b273?size=640&x=a%20b"),
                 "4aawyAB9vmqN3uQ7FjRGTy",
                 MusicServiceKind::spotify,
                 QString("1301WleyT98MSxVHPZCA6M"),
                 QList<ArtworkImage>{{640, QUrl("https://i.scdn.co/image/a")},
                                     {64, QUrl("https://i.scdn.co/image/b")}}};
}

// The database id is 2^53 + 1, the smallest positive integer a double cannot hold exactly.
AlbumTrack fullTrack() {
    return AlbumTrack{"5F0A4E8D9C3B2A10",         "River", "Joni Mitchell", 244, 7, 1,
                      Q_INT64_C(9007199254740993)};
}

TEST(RecordJson, AlbumsSurviveARoundTripThroughText) {
    Album singleTrack = plainAlbum();
    singleTrack.id = "3A8C5D";
    singleTrack.trackID = "3A8C5D";
    singleTrack.service = MusicServiceKind::appleMusic;
    Album emptyOptionals = plainAlbum();
    // Present but empty optionals must come back present, not absent.
    emptyOptionals.trackID = QString();
    emptyOptionals.artworkImages = QList<ArtworkImage>{};

    const QList<Album> albums{plainAlbum(), fullAlbum(), singleTrack, emptyOptionals};
    const auto decoded = decodeAlbums(throughText(toJsonArray(albums)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, albums);
}

TEST(RecordJson, TracksKeepSixtyFourBitIntegersExactly) {
    AlbumTrack largest = fullTrack();
    // The extremes of qint64 must survive; a path through double would round them.
    largest.durationSeconds = std::numeric_limits<qint64>::max();
    largest.trackNumber = std::numeric_limits<qint64>::min();
    largest.databaseID = std::nullopt;
    const QList<AlbumTrack> tracks{fullTrack(), largest};
    const auto decoded = decodeAlbumTracks(throughText(toJsonArray(tracks)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, tracks);

    // Read straight from text, the value must still be 9007199254740993 and not its nearest
    // double.
    const auto fromText = decodeAlbumTrack(
        parseJsonValue(R"({"id":"t","title":"","artist":"","durationSeconds":1,"trackNumber":1,)"
                       R"("discNumber":1,"databaseID":9007199254740993})"));
    ASSERT_TRUE(fromText);
    EXPECT_EQ(fromText->databaseID, Q_INT64_C(9007199254740993));
}

TEST(RecordJson, PlaylistsAndArtworkImagesSurviveARoundTrip) {
    const UserPlaylist playlist{"37i9dQZF1DXcBWIGoYBM5M", "Today’s Top Hits"};
    EXPECT_EQ(decodeUserPlaylist(toJson(playlist)), playlist);
    const ArtworkImage image{300, QUrl("https://mosaic.scdn.co/300/ab67/cd89")};
    EXPECT_EQ(decodeArtworkImage(toJson(image)), image);
}

TEST(RecordJson, AbsentOptionalsAreLeftOut) {
    const QJsonObject album = toJson(plainAlbum());
    // QJsonObject keeps its keys sorted, so this is exactly the four required fields and nothing
    // else.
    EXPECT_EQ(album.keys(), (QStringList{"artist", "groupingKey", "id", "title"}));

    AlbumTrack track = fullTrack();
    track.databaseID = std::nullopt;
    EXPECT_FALSE(toJson(track).contains("databaseID"));
}

TEST(RecordJson, WritesFieldNamesAndTheirJsonForms) {
    const QJsonObject album = toJson(fullAlbum());
    EXPECT_EQ(album.value("service"), QJsonValue("spotify"));
    EXPECT_EQ(album.value("artworkURL"),
              QJsonValue("https://i.scdn.co/image/ab67616d0000b273?size=640&x=a%20b"));
    EXPECT_EQ(album.value("trackID"), QJsonValue("1301WleyT98MSxVHPZCA6M"));
    EXPECT_EQ(album.value("artworkImages").toArray().at(0).toObject(),
              (QJsonObject{{"width", 640}, {"url", "https://i.scdn.co/image/a"}}));

    const QJsonObject track = toJson(fullTrack());
    EXPECT_EQ(track.value("durationSeconds"), QJsonValue(244));
    EXPECT_EQ(track.value("databaseID").toInteger(), Q_INT64_C(9007199254740993));
}

// "releaseYear" is unknown and ignored. A duration of 240.0 is accepted as 240 because it is a
// whole number, while 1.5 is rejected below.
TEST(RecordJson, ReadsMissingOrNullOptionalsAsAbsentAndIgnoresUnknownKeys) {
    const auto album = decodeAlbum(
        parseJsonValue(R"({"id":"i","title":"t","artist":"a","groupingKey":"g",)"
                       R"("artworkURL":null,"service":null,"trackID":null,"artworkImages":null,)"
                       R"("releaseYear":1971})"));
    ASSERT_TRUE(album);
    EXPECT_EQ(*album,
              (Album{"i", "t", "a", std::nullopt, "g", std::nullopt, std::nullopt, std::nullopt}));

    const auto track = decodeAlbumTrack(parseJsonValue(
        R"({"id":"t","title":"","artist":"","durationSeconds":240.0,"trackNumber":1,)"
        R"("discNumber":2,"databaseID":null})"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->durationSeconds, 240);
    EXPECT_EQ(track->databaseID, std::nullopt);
}

// name becomes the test's name, decodes reports whether a decoder produced a value, and PrintTo
// shows the JSON in gtest's failure output.
struct BadRecord {
    const char* name;
    std::function<bool(const QJsonValue&)> decodes;
    const char* json;

    friend void PrintTo(const BadRecord& record, std::ostream* out) { *out << record.json; }
};

// Turns any decoder that returns an optional into a yes-or-no check, so one table can hold every
// record type.
template <typename F> std::function<bool(const QJsonValue&)> decoder(F decode) {
    return [decode](const QJsonValue& json) { return decode(json).has_value(); };
}

// Extra fields are appended after the four required album fields, so they must begin with a comma.
#define ALBUM(fields) R"({"id":"i","title":"t","artist":"a","groupingKey":"g")" fields "}"
#define TRACK(fields) R"({"id":"i","title":"t","artist":"a",)" fields "}"
#define DURATIONS R"("durationSeconds":1,"trackNumber":1,"discNumber":1)"

class RecordJsonRejects : public testing::TestWithParam<BadRecord> {};

TEST_P(RecordJsonRejects, TheWholeRecord) {
    EXPECT_FALSE(GetParam().decodes(parseJsonValue(GetParam().json))) << GetParam().json;
}

const auto album = decoder(decodeAlbum);
const auto track = decoder(decodeAlbumTrack);
const auto image = decoder(decodeArtworkImage);
const auto playlist = decoder(decodeUserPlaylist);
const auto albums = decoder(decodeAlbums);

// Every case must be rejected. These include a service name in the wrong case, an integer given as
// 1e30, a fraction or text where an integer belongs, relative or empty URLs, and a list with one
// bad album, which rejects the whole list.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordJsonRejects,
    testing::Values(
        BadRecord{"albumNotAnObject", album, R"(["i","t","a","g"])"},
        BadRecord{"albumWithoutId", album, R"({"title":"t","artist":"a","groupingKey":"g"})"},
        BadRecord{"albumWithNullTitle", album,
                  R"({"id":"i","title":null,"artist":"a","groupingKey":"g"})"},
        BadRecord{"albumWithNumericId", album,
                  R"({"id":7,"title":"t","artist":"a","groupingKey":"g"})"},
        BadRecord{"serviceInWrongCase", album, ALBUM(R"(,"service":"Spotify")")},
        BadRecord{"serviceNotAString", album, ALBUM(R"(,"service":1)")},
        BadRecord{"trackIDNotAString", album, ALBUM(R"(,"trackID":["x"])")},
        BadRecord{"relativeArtworkURL", album, ALBUM(R"(,"artworkURL":"covers/1.jpg")")},
        BadRecord{"emptyArtworkURL", album, ALBUM(R"(,"artworkURL":"")")},
        BadRecord{"unparsableArtworkURL", album, ALBUM(R"(,"artworkURL":"http://a b/c.jpg")")},
        BadRecord{"artworkURLNotAString", album, ALBUM(R"(,"artworkURL":{})")},
        BadRecord{"artworkImagesNotAnArray", album, ALBUM(R"(,"artworkImages":{"width":1})")},
        BadRecord{"artworkImageWithoutURL", album, ALBUM(R"(,"artworkImages":[{"width":64}])")},
        BadRecord{"trackWithoutDisc", track, TRACK(R"("durationSeconds":1,"trackNumber":1)")},
        BadRecord{"durationWithFraction", track,
                  TRACK(R"("durationSeconds":1.5,"trackNumber":1,"discNumber":1)")},
        BadRecord{"durationAsText", track,
                  TRACK(R"("durationSeconds":"1","trackNumber":1,"discNumber":1)")},
        BadRecord{"trackNumberBeyond64Bits", track,
                  TRACK(R"("durationSeconds":1,"trackNumber":1e30,"discNumber":1)")},
        BadRecord{"databaseIDWithFraction", track, TRACK(DURATIONS R"(,"databaseID":2.25)")},
        BadRecord{"databaseIDAsText", track, TRACK(DURATIONS R"(,"databaseID":"2")")},
        BadRecord{"imageWithoutWidth", image, R"({"url":"https://i.scdn.co/a"})"},
        BadRecord{"imageWithRelativeURL", image, R"({"width":64,"url":"/image/a"})"},
        BadRecord{"imageWidthAsBoolean", image, R"({"width":true,"url":"https://i.scdn.co/a"})"},
        BadRecord{"playlistWithoutName", playlist, R"({"id":"p"})"},
        BadRecord{"playlistIdNotAString", playlist, R"({"id":3,"name":"n"})"},
        BadRecord{"albumListNotAnArray", albums, ALBUM("")},
        BadRecord{"albumListWithOneBadAlbum", albums,
                  "[" ALBUM("") "," ALBUM(R"(,"service":"tidal")") "]"}),
    [](const testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

} // namespace

// Decoding an accepted URL, writing it back out and decoding it again must give an equal value
// with the same fully encoded form.
TEST(RecordJson, AnAcceptedURLReadsBackAsItself) {
    // Texts whose URL has forms that encode alike ("#" and "%23" in a fragment), that encoding
    // rewrites, or that take the decoder's fast path.
    const char* texts[] = {
        "https://h/p##x",         "https://h/p?q#f#g", "https://h/p#%23x",
        "https://h/p?a%23b#c%23", "https://h/%2f",     "https://h/%41b",
        "https://h/ü?ä#ö",        "https://h/p[x]",    "https://i.scdn.co/image/ab67",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The text is spliced in without escaping; none of the texts contains a quote or a
        // backslash.
        const QJsonValue image =
            parseJsonValue(QByteArray(R"({"width": 640, "url": ")") + text + "\"}");
        const auto first = decodeArtworkImage(image);
        ASSERT_TRUE(first);
        const auto again = decodeArtworkImage(throughText({toJson(*first)}).toArray().at(0));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *first);
        EXPECT_EQ(again->url.toUrl().toString(QUrl::FullyEncoded),
                  first->url.toUrl().toString(QUrl::FullyEncoded));
    }
}
