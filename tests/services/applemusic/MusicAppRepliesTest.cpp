/*
 * Checks the parsers for the Music app's replies and the grouping of parsed track rows into a
 * library batch. Rows are split by line feed (10) and fields by character 31. Albums are keyed by
 * album and album artist, falling back to the artist.
 */
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/LibraryBatch.h"

#include <gtest/gtest.h>

namespace {

QString line(QStringList fields) {
    return fields.join(QChar(31));
}

// Only rows of exactly six fields survive, so the P3 and P4 rows fall out. P2's empty and
// non-numeric numbers both become 0.
TEST(MusicAppRepliesTest, TrackRowsNeedSixFieldsAndReadNumbersLeniently) {
    const QString reply =
        QStringList{
            line({"A", "Art", "", "P1", "1700000000", "12"}),
            line({"A", "Art", "", "P2", "", "x"}),       // unreadable numbers count as 0
            line({"A", "Art", "", "P3", "5"}),           // one field short
            line({"A", "Art", "", "P4", "5", "6", "7"}), // one field more
        }
            .join(QChar(10));
    const QList<TrackRow> rows = parseTrackRows(reply);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].playedSeconds, 1700000000);
    EXPECT_EQ(rows[0].databaseID, 12);
    EXPECT_EQ(rows[1].persistentID, QStringLiteral("P2"));
    EXPECT_EQ(rows[1].playedSeconds, 0);
    EXPECT_EQ(rows[1].databaseID, 0);
}

// Each row reads album, artist, album artist, persistent ID, played seconds, database ID. P1 keys
// G|X by its album artist, and P2, P4, P5 and P6 key it by artist X. G|X lists only P1, P2 and P4,
// and its played time is the largest of its rows, 30. G|Y, played 0, and P2, with database ID 0,
// get no entries.
TEST(MusicAppRepliesTest, AlbumsAreKeyedByAlbumArtistElseArtist) {
    const QList<TrackRow> rows{
        {"G", "Y", "X", "P1", 10, 1}, {"G", "X", "", "P2", 30, 0}, {"G", "Y", "", "P3", 0, 3},
        {"G", "X", "", "P4", 20, 4},  {"G", "X", "", "P5", 0, 5},  {"G", "X", "", "P6", 0, 6},
    };
    const LibraryBatch batch = buildLibraryBatch(rows);
    ASSERT_EQ(batch.albums.size(), 2);
    EXPECT_EQ(batch.albums[0].id, QStringLiteral("G|X"));
    EXPECT_EQ(batch.albums[0].artist, QStringLiteral("X"));
    EXPECT_EQ(batch.albums[1].id, QStringLiteral("G|Y"));
    EXPECT_EQ(batch.trackIDsByKey.value("G|X"), (QStringList{"P1", "P2", "P4"}));
    EXPECT_EQ(batch.playedByKey.value("G|X"), 30);
    EXPECT_FALSE(batch.playedByKey.contains("G|Y"));
    EXPECT_FALSE(batch.databaseIDByPersistentID.contains("P2"));
    EXPECT_EQ(batch.databaseIDByPersistentID.value("P3"), 3);
}

// Fields are name, artist, album, album artist, persistent ID, duration. The five-field P3 row,
// which would key G|X, is dropped.
TEST(MusicAppRepliesTest, TrackAlbumsSkipNamelessAndRepeatedTracks) {
    const QString reply =
        QStringList{
            line({"Song", "Y", "G", "", "P1", "180.5"}),
            line({"", "Y", "G", "", "P2", "1"}),
            line({"Other", "Y", "G", "", "", "1"}),
            line({"Song", "Y", "G", "", "P1", "180.5"}),
            line({"Two", "Y", "G", "X", "P3"}),
        }
            .join(QChar(10));
    const QList<Album> albums = parseTrackAlbums(reply);
    ASSERT_EQ(albums.size(), 1);
    EXPECT_EQ(albums[0].groupingKey, QStringLiteral("G|Y"));
}

} // namespace
