// Names read back from stored files are cut as a server's are: a file holding a title of a hundred
// thousand characters would otherwise hold up the panel while a label lays it out.
#include "base/ServerText.h"
#include "model/AlbumMetadataCache.h"
#include "model/RecordJson.h"
#include "model/SnapshotJson.h"
#include "services/applemusic/TrackCacheFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds an album record whose title and artist are both the given text, so one decode checks two
// shown names; the id and grouping key are short and fixed, so only the names can be cut.
QJsonObject albumJson(const QString& name) {
    return toJson(Album{.id = "a|b", .title = name, .artist = name, .groupingKey = "a|b"});
}

QJsonObject trackJson(const QString& name) {
    return toJson(AlbumTrack{.id = "t", .title = name, .artist = name});
}

// A stored file decoded, and the names in it that something shows.
using ShownNames = std::function<QStringList(const QString& stored)>;

// The text goes through encodeSnapshot and then decodeSnapshot. An empty list means decoding
// failed or the album count changed, and the test then fails at its "decoded" check rather than
// comparing names.
QStringList snapshotNames(const QString& stored) {
    AlbumMetadataCache::Snapshot snapshot;
    snapshot.albums = {Album{.id = "a|b", .title = stored, .artist = stored, .groupingKey = "a|b"}};
    snapshot.savedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    const auto decoded = decodeSnapshot(encodeSnapshot(snapshot));
    if (!decoded || decoded->albums.size() != 1)
        return {};
    return {decoded->albums[0].title, decoded->albums[0].artist};
}

QStringList albumNames(const QString& stored) {
    const auto album = decodeAlbum(albumJson(stored));
    return album ? QStringList{album->title, album->artist} : QStringList{};
}

QStringList trackNames(const QString& stored) {
    const auto track = decodeAlbumTrack(trackJson(stored));
    return track ? QStringList{track->title, track->artist} : QStringList{};
}

QStringList playlistNames(const QString& stored) {
    const auto playlist = decodeUserPlaylist(toJson(UserPlaylist{"p", stored}));
    return playlist ? QStringList{playlist->name} : QStringList{};
}

// Writes a tracks file with one key into a temporary folder and reads it back through
// readTrackCacheFile, so the cut is checked on the file-reading path as well. The folder lives
// until this function returns, after the read.
QStringList trackCacheNames(const QString& stored) {
    QTemporaryDir folder;
    const QString path = folder.filePath("tracks.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(QJsonObject{{"a|b", QJsonArray{trackJson(stored)}}}).toJson());
    file.close();
    const TrackLists lists = readTrackCacheFile(path);
    if (!lists.contains("a|b") || lists["a|b"].size() != 1)
        return {};
    return {lists["a|b"][0].title, lists["a|b"][0].artist};
}

TEST(StoredText, NamesReadFromStoredFilesAreCutAsTheServersAre) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // two UTF-16 units
    // Three texts far past the limit in different widths (one UTF-16 unit, three UTF-8 bytes, a
    // surrogate pair), one text exactly at the limit and one short text. The expected value is
    // whatever cutServerText gives for each, so the test checks that every decoder applies that
    // same cut, not a particular length.
    const QString stored[] = {
        QString(100'000, 'n'), QString(100'000, QChar(0x6b4c)), // three bytes in UTF-8
        clef.repeated(50'000), QString(longestServerName, 'n'), QStringLiteral("Blue"),
    };
    const std::pair<const char*, ShownNames> decoders[] = {
        {"snapshot", snapshotNames},      {"album record", albumNames},
        {"track record", trackNames},     {"playlist record", playlistNames},
        {"tracks.json", trackCacheNames},
    };
    for (const auto& [file, shownNames] : decoders) {
        for (const QString& text : stored) {
            // For the clef text, left(2) is a whole surrogate pair, so the trace prints a complete
            // character.
            SCOPED_TRACE(std::string(file) + ": " + std::to_string(text.size()) + " units of " +
                         text.left(2).toStdString());
            const QStringList shown = shownNames(text);
            ASSERT_FALSE(shown.isEmpty()) << "decoded";
            const QString cut = cutServerText(text, longestServerName);
            // Each name a decoder shows must equal the cut: title and artist, or only the name for
            // a playlist.
            for (const QString& name : shown)
                EXPECT_TRUE(name == cut)
                    << name.size() << " characters, ending in " << name.right(3).toStdString();
        }
    }
}

} // namespace
