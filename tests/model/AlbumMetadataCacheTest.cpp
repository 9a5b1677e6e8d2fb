/*
 * Tests the JSON snapshot format and the album metadata cache that stores it per music service.
 * encodeSnapshot, decodeSnapshot and decodeSnapshotSummary are checked for exact round trips, for
 * the keys they write and for strict rejection, and the summary decoder must accept and reject
 * exactly what the full decoder does. The cache tests run against a temporary application folder.
 * save writes album-cache-<kind>.json in the background, and a later load sees those writes. load
 * falls back to the legacy album-cache.json when the service's own file is missing, unreadable or
 * undecodable. Settings matching, service detection from album IDs, file-type limits, once-only
 * failure logging and leftover temporary files are covered too.
 */
#include "model/AlbumMetadataCache.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"
#include "model/SnapshotJson.h"

#include "fakes/InMemoryDefaultsStore.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

using Snapshot = AlbumMetadataCache::Snapshot;

// Builds an album whose id and grouping key are both name|Artist, marked appleMusic, with no
// cover, track or images; the pipe in the id is the shape isFromService reads as appleMusic when
// no service is set.
Album musicAppAlbum(const QString& name) {
    return Album{name + "|Artist", name,
                 "Artist",         std::nullopt,
                 name + "|Artist", MusicServiceKind::appleMusic,
                 std::nullopt,     std::nullopt};
}

Album spotifyAlbum(int number) {
    // The number is zero-padded to three digits, so number 1 gives the suffix 001 and every id is
    // 22 characters with no pipe, the shape isFromService reads as spotify.
    const QString id = QString("4aawyAB9vmqN3uQ7FjR%1").arg(number, 3, 10, QLatin1Char('0'));
    const QString cover = "https://i.scdn.co/image/ab67616d0000b273" + id;
    // The accented title and the comma in the artist exercise text escaping; the cover and both
    // artwork images (640 and 300 wide) derive their URLs from the id, so albums with different
    // numbers never compare equal.
    return Album{id,
                 QString("Álbum %1").arg(number),
                 "Artist, Other",
                 QUrl(cover),
                 id,
                 MusicServiceKind::spotify,
                 std::nullopt,
                 QList<ArtworkImage>{{640, QUrl(cover)}, {300, QUrl(cover + "1e02")}}};
}

// Every snapshot gets recentlyPlayed, no playlist, version 1 and a fixed savedAt that carries
// milliseconds, so equality after a round trip also checks sub-second precision.
Snapshot snapshotOf(QList<Album> albums, std::optional<MusicServiceKind> service) {
    return Snapshot{ShowOnOpenSource::recentlyPlayed,
                    std::nullopt,
                    std::move(albums),
                    QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), Qt::UTC),
                    service,
                    1};
}

// Bytes that do not parse as a JSON object give an empty object, so a test then sees missing keys
// instead of a parse error.
QJsonObject objectOf(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Members are built in declaration order: the temporary folder first, then paths inside it, then
// the cache over those paths; reordering them would build paths from a folder not yet constructed.
class AlbumMetadataCacheFixture : public ::testing::Test {
protected:
    QTemporaryDir home;
    AppPaths paths{home.filePath("Pendrel"), home.filePath("config")};
    AlbumMetadataCache cache{paths};

    QString fileIn(const QString& name) const {
        return QDir(paths.applicationFolder).filePath(name);
    }
    // An ASSERT inside this void helper only returns from the helper, not from the calling test;
    // the file is flushed and closed when the QFile leaves scope.
    void writeFile(const QString& name, const QByteArray& contents) const {
        QFile file(fileIn(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // A missing or unreadable file reads as an empty object, so later contains() and value()
    // checks fail instead of stopping the test.
    QJsonObject readFile(const QString& name) const {
        QFile file(fileIn(name));
        return file.open(QIODevice::ReadOnly) ? objectOf(file.readAll()) : QJsonObject{};
    }
};

} // namespace

// One shape is labelled with a service and a dedicated playlist ID and the other has neither; each
// must decode back equal to what was encoded.
TEST(SnapshotJson, RoundTripsBothShapes) {
    Snapshot spotify = snapshotOf({spotifyAlbum(1), spotifyAlbum(2)}, MusicServiceKind::spotify);
    spotify.source = ShowOnOpenSource::dedicatedPlaylist;
    spotify.playlistID = "37i9dQZF1DXcBWIGoYBM5M";
    const Snapshot musicApp = snapshotOf({musicAppAlbum("A"), musicAppAlbum("B")}, std::nullopt);
    for (const Snapshot& snapshot : {spotify, musicApp}) {
        const auto decoded = decodeSnapshot(encodeSnapshot(snapshot));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, snapshot);
    }
}

TEST(SnapshotJson, ADecodedSnapshotSurvivesASaveAndReloadUnchanged) {
    // Cover URLs whose forms encode alike ("#" and "%23" in a fragment) or that encoding rewrites.
    const char* covers[] = {"https://h/p##x", "https://h/p?q#f#g", "https://h/%41", "https://h/é"};
    for (const char* cover : covers) {
        SCOPED_TRACE(cover);
        // The same cover string goes into artworkURL and an artwork image, and the reload is
        // compared with the first decode rather than with the raw text: encoding may rewrite a URL
        // once, but the result must then be stable.
        const QByteArray file =
            QByteArray(
                R"({"source":"recentlyPlayed","savedAt":1,"version":1,"albums":[)"
                R"({"id":"x|y","title":"T","artist":"A","groupingKey":"x|y","artworkURL":")") +
            cover + R"(","artworkImages":[{"width":64,"url":")" + cover + R"("}]}]})";
        const auto first = decodeSnapshot(file);
        ASSERT_TRUE(first);
        const auto reloaded = decodeSnapshot(encodeSnapshot(*first));
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(*reloaded, *first);
    }
}

TEST(SnapshotJson, WritesTheFileFormat) {
    Snapshot snapshot = snapshotOf({}, std::nullopt);
    snapshot.savedAt = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC);
    const QJsonObject object = objectOf(encodeSnapshot(snapshot));
    EXPECT_EQ(object.value("source"), "recentlyPlayed");
    // The half second set on savedAt must survive as the .5 fraction of a numeric value.
    EXPECT_EQ(object.value("savedAt"), 86400.5);
    EXPECT_EQ(object.value("version"), 1);
    EXPECT_EQ(object.value("albums"), QJsonArray());
    // With no service or playlist ID, those keys are left out rather than written as null.
    EXPECT_FALSE(object.contains("service"));
    EXPECT_FALSE(object.contains("playlistID"));
}

TEST(SnapshotJson, DecodesStrictly) {
    const QByteArray album = R"({"id":"x|y","title":"T","artist":"A","groupingKey":"x|y")";
    // Wraps album text in an otherwise valid file; rest is spliced in after the albums array to
    // add or change top-level keys.
    const auto file = [](const QByteArray& albumsText, const QByteArray& rest = "") {
        return R"({"source":"recentlyPlayed","savedAt":1.5,"version":1,"albums":[)" + albumsText +
               "]" + rest + "}";
    };
    // Each case makes one change to a valid file. Optional fields may be null or absent and
    // unknown keys are ignored. Required keys, value types, known enum names, absolute parseable
    // URLs, whole-number widths within 64 bits, complete JSON without trailing text and valid
    // UTF-8 are all enforced.
    const struct {
        const char* name;
        QByteArray json;
        bool decodes;
    } cases[] = {
        {"plain", file(album + "}"), true},
        {"null optionals",
         file(album + R"(,"artworkURL":null,"service":null,"trackID":null})",
              R"(,"playlistID":null,"service":null)"),
         true},
        {"unknown keys", file(album + R"(,"extra":[1,{}]})", R"(,"more":true)"), true},
        {"integer date", R"({"source":"likedSongs","savedAt":7,"version":1,"albums":[]})", true},
        {"images", file(album + R"(,"artworkImages":[{"width":64,"url":"https://h/i"}]})"), true},
        {"integral width as a fraction",
         file(album + R"(,"artworkImages":[{"width":64.0,"url":"https://h/i"}]})"), true},
        {"escaped keys", file(R"({"\u0069d":"x","title":"T","artist":"A","groupingKey":"g"})"),
         true},
        {"no groupingKey", file(R"({"id":"x|y","title":"T","artist":"A"})"), false},
        {"title a number", file(R"({"id":"x","title":5,"artist":"A","groupingKey":"g"})"), false},
        {"null title", file(R"({"id":"x","title":null,"artist":"A","groupingKey":"g"})"), false},
        {"bad URL", file(album + R"(,"artworkURL":"http://[::1"})"), false},
        {"empty URL", file(album + R"(,"artworkURL":""})"), false},
        {"URL a number", file(album + R"(,"artworkURL":3})"), false},
        {"unknown service", file(album + R"(,"service":"tidal"})"), false},
        {"width as text", file(album + R"(,"artworkImages":[{"width":"64","url":"https://h"}]})"),
         false},
        {"fractional width", file(album + R"(,"artworkImages":[{"width":6.5,"url":"https://h"}]})"),
         false},
        {"image without url", file(album + R"(,"artworkImages":[{"width":64}]})"), false},
        {"images not a list", file(album + R"(,"artworkImages":{}})"), false},
        {"album not an object", file("[]"), false},
        {"unknown source", R"({"source":"radio","savedAt":1,"version":1,"albums":[]})", false},
        {"no savedAt", R"({"source":"likedSongs","version":1,"albums":[]})", false},
        {"no version", R"({"source":"likedSongs","savedAt":1,"albums":[]})", false},
        {"version as text", R"({"source":"likedSongs","savedAt":1,"version":"1","albums":[]})",
         false},
        {"playlistID a number", file(album + "}", R"(,"playlistID":5)"), false},
        {"top level a list", "[]", false},
        {"truncated", file(album + "}").chopped(3), false},
        {"trailing content", file(album + "}") + "}", false},
        {"relative URL", file(album + R"(,"artworkURL":"/cover.jpg"})"), false},
        {"width beyond 64 bits",
         file(album + R"(,"artworkImages":[{"width":9223372036854775808,"url":"https://h"}]})"),
         false},
        {"bad UTF-8",
         file(R"({"id":"x|y","title":")" + QByteArray("\xff\xfe") +
              R"(","artist":"A","groupingKey":"g"})"),
         false},
    };
    // Both decoders must give the same verdict on every case, so the summary decoder cannot skip
    // validating the albums it only counts.
    for (const auto& c : cases) {
        EXPECT_EQ(decodeSnapshot(c.json).has_value(), c.decodes) << c.name;
        EXPECT_EQ(decodeSnapshotSummary(c.json).has_value(), c.decodes) << c.name;
    }
}

TEST(SnapshotJson, OneBadAlbumInALargeListFailsTheDecode) {
    QList<Album> albums;
    // Ids repeat every 1000 albums, every 7th title gets non-ASCII text and every 11th album gets
    // a trackID, so the 3000-album list mixes shapes.
    for (int i = 0; i < 3000; ++i) {
        Album album = spotifyAlbum(i % 1000);
        if (i % 7 == 0)
            album.title = QStringLiteral("Über – %1 ♫").arg(i);
        if (i % 11 == 0)
            album.trackID = album.id;
        albums.append(album);
    }
    const Snapshot snapshot = snapshotOf(albums, MusicServiceKind::spotify);
    const QByteArray good = encodeSnapshot(snapshot);
    // Decoding the same bytes three times checks that each result is whole and equal to the source
    // list.
    for (int round = 0; round < 3; ++round) {
        const auto decoded = decodeSnapshot(good);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->albums, albums);
    }
    const auto summary = decodeSnapshotSummary(good);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->albumCount, albums.size());
    EXPECT_EQ(summary->source, snapshot.source);
    EXPECT_EQ(summary->service, snapshot.service);
    EXPECT_EQ(summary->playlistID, snapshot.playlistID);

    // Faults found while reading the list and faults found while building its albums, at its
    // start, in its middle and at its end.
    const auto albumAt = [&](qsizetype position) {
        // Finds the last album object opening with the artist key at or before position percent of
        // the file; for 50 in a 1,000,000-byte file it searches back from byte 500,000. This
        // relies on each encoded album starting with its artist key.
        return good.lastIndexOf(R"({"artist")", qsizetype(double(good.size()) * position / 100.0));
    };
    for (const int position : {1, 50, 99}) {
        SCOPED_TRACE(position);
        QByteArray badURL = good;
        // Overwrites the first eight characters of the next cover URL after that album with text
        // that cannot parse as a URL.
        badURL.replace(badURL.indexOf("https://i.scdn.co", albumAt(position)), 8, "http://[");
        EXPECT_FALSE(decodeSnapshot(badURL));
        EXPECT_FALSE(decodeSnapshotSummary(badURL));

        QByteArray noArtist = good;
        // Skips the brace and opening quote and renames the artist key, so the album lacks a
        // required field.
        noArtist.replace(albumAt(position) + 2, 6, "tsitra");
        EXPECT_FALSE(decodeSnapshot(noArtist));
        EXPECT_FALSE(decodeSnapshotSummary(noArtist));
    }
}

TEST_F(AlbumMetadataCacheFixture, SavesPerServiceFilesWithVersionOne) {
    Snapshot unlabelled = snapshotOf({musicAppAlbum("A")}, std::nullopt);
    // The snapshot's version of 7 must not reach the file: saves always write version 1.
    unlabelled.version = 7;
    // With no service, this snapshot goes to the appleMusic file.
    cache.save(unlabelled);
    cache.save(snapshotOf({spotifyAlbum(1)}, MusicServiceKind::spotify));

    const auto musicApp = cache.load(MusicServiceKind::appleMusic); // waits for the saves
    ASSERT_TRUE(musicApp);
    EXPECT_EQ(musicApp->albums, QList<Album>{musicAppAlbum("A")});
    EXPECT_EQ(musicApp->version, 1);
    EXPECT_EQ(cache.fileURL(MusicServiceKind::appleMusic), fileIn("album-cache-appleMusic.json"));
    const QJsonObject written = readFile("album-cache-appleMusic.json");
    EXPECT_FALSE(written.contains("service"));
    EXPECT_EQ(written.value("version"), 1);

    const auto spotify = cache.load(MusicServiceKind::spotify);
    ASSERT_TRUE(spotify);
    EXPECT_EQ(spotify->albums, QList<Album>{spotifyAlbum(1)});
    EXPECT_EQ(readFile("album-cache-spotify.json").value("service"), "spotify");
    // Saves never create the legacy file.
    EXPECT_FALSE(QFile::exists(fileIn("album-cache.json")));
}

TEST_F(AlbumMetadataCacheFixture, FallsBackToTheLegacyFileOfTheSameService) {
    // The read in the background and the summary come from the file that load() reads.
    const auto expectSameReads = [this](MusicServiceKind kind) {
        // Checks that loadInBackground and loadSummary agree with load for one kind, including
        // when all three find nothing.
        const auto loaded = cache.load(kind);
        EXPECT_EQ(cache.loadInBackground(kind).result(), loaded);
        const auto summary = cache.loadSummary(kind).result();
        ASSERT_EQ(summary.has_value(), loaded.has_value());
        if (loaded) {
            EXPECT_EQ(summary->albumCount, loaded->albums.size());
            EXPECT_EQ(summary->service, loaded->service);
        }
    };
    // A legacy snapshot with no service counts as appleMusic only, so the spotify load finds
    // nothing.
    writeFile("album-cache.json", encodeSnapshot(snapshotOf({musicAppAlbum("L")}, std::nullopt)));
    const auto legacy = cache.load(MusicServiceKind::appleMusic);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->albums, QList<Album>{musicAppAlbum("L")});
    EXPECT_FALSE(cache.load(MusicServiceKind::spotify));
    expectSameReads(MusicServiceKind::appleMusic);
    expectSameReads(MusicServiceKind::spotify);

    // A per-service file that does not decode (an album without "groupingKey") falls back too.
    writeFile("album-cache-appleMusic.json",
              R"({"source":"recentlyPlayed","savedAt":1,"version":1,)"
              R"("albums":[{"id":"a|b","title":"T","artist":"A"}]})");
    EXPECT_EQ(cache.load(MusicServiceKind::appleMusic), legacy);
    expectSameReads(MusicServiceKind::appleMusic);
    // An empty per-service file falls back the same way.
    writeFile("album-cache-appleMusic.json", "");
    EXPECT_EQ(cache.load(MusicServiceKind::appleMusic), legacy);

    // Once the legacy file holds a spotify snapshot, it serves spotify and no longer serves
    // appleMusic, even with the broken appleMusic file still in place.
    writeFile("album-cache.json",
              encodeSnapshot(snapshotOf({spotifyAlbum(3)}, MusicServiceKind::spotify)));
    EXPECT_FALSE(cache.load(MusicServiceKind::appleMusic));
    ASSERT_TRUE(cache.load(MusicServiceKind::spotify));
    EXPECT_EQ(cache.load(MusicServiceKind::spotify)->albums, QList<Album>{spotifyAlbum(3)});
    expectSameReads(MusicServiceKind::appleMusic);
    expectSameReads(MusicServiceKind::spotify);
}

TEST_F(AlbumMetadataCacheFixture, ClearDeletesEveryFileBeforeALaterLoad) {
    writeFile("album-cache.json", encodeSnapshot(snapshotOf({musicAppAlbum("L")}, std::nullopt)));
    cache.save(snapshotOf({musicAppAlbum("A")}, MusicServiceKind::appleMusic));
    cache.save(snapshotOf({spotifyAlbum(1)}, MusicServiceKind::spotify));
    // The folder is listed after the loads, so the check also shows that no queued save wrote its
    // file after clear, and that clear removed the legacy file.
    cache.clear();
    EXPECT_FALSE(cache.load(MusicServiceKind::appleMusic));
    EXPECT_FALSE(cache.load(MusicServiceKind::spotify));
    EXPECT_TRUE(QDir(paths.applicationFolder).entryList(QDir::Files).isEmpty());
}

// Empty paths give no folder, so save writes nothing and load returns nothing.
TEST(AlbumMetadataCacheWithoutFolder, KeepsNothing) {
    AlbumMetadataCache cache(AppPaths{});
    cache.save(snapshotOf({musicAppAlbum("A")}, std::nullopt));
    EXPECT_FALSE(cache.load(MusicServiceKind::appleMusic));
}

TEST(SnapshotMatchesSettings, ComparesSourceServiceAndPlaylist) {
    using S = ShowOnOpenSource;
    using K = MusicServiceKind;
    const struct {
        S source;
        std::optional<K> service;
        std::optional<QString> playlistID;
        S showOnOpen;
        K kind;
        QString dedicated;
        bool matches;
    } cases[] = {
        {S::recentlyPlayed, std::nullopt, std::nullopt, S::recentlyPlayed, K::appleMusic, "", true},
        {S::recentlyPlayed, std::nullopt, std::nullopt, S::recentlyPlayed, K::spotify, "", false},
        {S::recentlyPlayed, K::spotify, "other", S::recentlyPlayed, K::spotify, "p", true},
        {S::likedSongs, K::spotify, std::nullopt, S::recentlyPlayed, K::spotify, "", false},
        {S::dedicatedPlaylist, K::spotify, "p", S::dedicatedPlaylist, K::spotify, "p", true},
        {S::dedicatedPlaylist, K::spotify, "q", S::dedicatedPlaylist, K::spotify, "p", false},
        {S::dedicatedPlaylist, K::spotify, std::nullopt, S::dedicatedPlaylist, K::spotify, "",
         false},
        {S::dedicatedPlaylist, K::appleMusic, "", S::dedicatedPlaylist, K::appleMusic, "", true},
    };
    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore settings(defaults, gestureSwitch);
    // In these rows an unlabelled snapshot matches only the appleMusic setting. The playlist ID is
    // compared only for dedicatedPlaylist, so recentlyPlayed with "other" still matches "p". A
    // missing playlist ID does not match an empty dedicated setting, while an empty one does.
    for (const auto& c : cases) {
        Snapshot snapshot = snapshotOf({}, c.service);
        snapshot.source = c.source;
        snapshot.playlistID = c.playlistID;
        settings.setShowOnOpen(c.showOnOpen);
        settings.setMusicServiceKind(c.kind);
        settings.setDedicatedPlaylistID(c.dedicated);
        EXPECT_EQ(snapshot.matchesSettings(settings), c.matches)
            << rawValue(c.source).toStdString() << " / " << rawValue(c.showOnOpen).toStdString()
            << " / " << c.dedicated.toStdString();
        // A summary built from the same fields must give the same answer as the snapshot.
        const AlbumMetadataCache::Summary summary{c.source, c.playlistID, c.service, 1};
        EXPECT_EQ(summary.matchesSettings(settings), c.matches);
    }
}

TEST(AlbumIsFromService, UsesTheServiceOrTheShapeOfTheID) {
    using K = MusicServiceKind;
    const QString id22 = "4aawyAB9vmqN3uQ7FjRGTy";
    const struct {
        QString id;
        std::optional<K> service;
        bool appleMusic;
        bool spotify;
    } cases[] = {
        {id22, K::appleMusic, true, false},       {"a|b", K::spotify, false, true},
        {"a|b", std::nullopt, true, false},       {id22 + "|", std::nullopt, true, false},
        {id22, std::nullopt, false, true},        {id22.chopped(1), std::nullopt, false, false},
        {id22 + "x", std::nullopt, false, false},
    };
    // An explicit service decides on its own. Without one, in these rows an id containing a pipe
    // is appleMusic, a pipe-free id of exactly 22 characters is spotify, and ids of 21 or 23
    // characters are neither.
    for (const auto& c : cases) {
        Album album = musicAppAlbum("x");
        album.id = c.id;
        album.service = c.service;
        EXPECT_EQ(isFromService(album, K::appleMusic), c.appleMusic) << c.id.toStdString();
        EXPECT_EQ(isFromService(album, K::spotify), c.spotify) << c.id.toStdString();
    }
}

TEST_F(AlbumMetadataCacheFixture, OnlyRegularFilesWithinTheLimitAreRead) {
    const Snapshot legacy = snapshotOf({musicAppAlbum("L")}, std::nullopt);
    writeFile("album-cache.json", encodeSnapshot(legacy));
    const QString file = fileIn("album-cache-appleMusic.json");
    const QString fifo = home.filePath("fifo");
    // The FIFO lies outside the application folder, so a link can point at it and the test can
    // check at the end that saving left it a FIFO.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto placeFifo = [&] { ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0); };
    const auto linkTo = [&](const QString& target) { ASSERT_TRUE(QFile::link(target, file)); };
    const auto sparseFile = [&] {
        writeFile("album-cache-appleMusic.json", "{}");
        ASSERT_TRUE(QFile::resize(file, qint64(200) * 1024 * 1024)); // no disk used
    };
    const struct {
        const char* name;
        std::function<void()> place;
        const char* logged;
    } cases[] = {
        {"a FIFO", placeFifo, "not a regular file"},
        {"a link to /dev/zero", [&] { linkTo(QStringLiteral("/dev/zero")); }, "not a regular file"},
        {"a link to a FIFO", [&] { linkTo(fifo); }, "not a regular file"},
        {"a file past the limit", sparseFile, "too large"},
        {"a file that does not decode", [&] { writeFile("album-cache-appleMusic.json", "{"); },
         "decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing at the per-service path, so mkfifo and link can create
        // their entry there.
        QFile::remove(file);
        c.place();
        LogCapture log;
        EXPECT_EQ(cache.load(MusicServiceKind::appleMusic),
                  legacy); // at once, from the legacy file
        // Exactly one line mentions the album list and one names the reason, so a rejected file
        // logs once for the load.
        EXPECT_EQ(log.lines(QStringLiteral("album list")).size(), 1);
        EXPECT_EQ(log.lines(QString::fromLatin1(c.logged)).size(), 1);

        // A save puts a regular file in its place and leaves what a link pointed to alone.
        const Snapshot saved = snapshotOf({musicAppAlbum("S")}, std::nullopt);
        cache.save(saved);
        EXPECT_EQ(cache.load(MusicServiceKind::appleMusic), saved);
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_FALSE(QFileInfo(file).isSymLink());
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST_F(AlbumMetadataCacheFixture, AFailingSaveLogsOncePerKindUntilItSucceeds) {
    // A folder in place of the file makes every save of that service fail the same way.
    QDir().mkpath(fileIn("album-cache-spotify.json"));
    LogCapture log;
    for (int i = 0; i < 4; ++i)
        cache.save(snapshotOf({spotifyAlbum(i)}, MusicServiceKind::spotify));
    EXPECT_FALSE(cache.load(MusicServiceKind::spotify)); // waits for the saves
    QDir().rmdir(fileIn("album-cache-spotify.json"));
    cache.save(snapshotOf({spotifyAlbum(9)}, MusicServiceKind::spotify));
    ASSERT_TRUE(cache.load(MusicServiceKind::spotify));
    // Four failing saves and one that succeeds leave a single failure line in all.
    EXPECT_EQ(log.lines(QStringLiteral("Couldn't save the album list")).size(), 1);
}

TEST_F(AlbumMetadataCacheFixture, ASaveRemovesTemporaryFilesLeftByAKilledSave) {
    // Only a cache file name plus a six-character suffix counts as a leftover, for any service and
    // not just the one being saved; the one-character suffix and the unrelated file stay.
    for (const char* name :
         {"album-cache-spotify.json.Q8xZ1a", "album-cache-spotify.json.7bC9dE",
          "album-cache-appleMusic.json.Q8xZ1a", "album-cache-spotify.json.x", "cover.jpg"})
        writeFile(QString::fromLatin1(name), "partial");
    cache.save(snapshotOf({spotifyAlbum(1)}, MusicServiceKind::spotify));
    ASSERT_TRUE(cache.load(MusicServiceKind::spotify));
    QStringList left = QDir(paths.applicationFolder).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left,
              (QStringList{"album-cache-spotify.json", "album-cache-spotify.json.x", "cover.jpg"}));
}
