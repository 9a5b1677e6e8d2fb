/*
 * Tests the measuring and clearing of the application's cache. cacheSizeText turns a byte count
 * into whole 1024-based units. cacheSize adds up the cache files and covers found in a folder.
 * ApplicationCacheFiles measures in the background and clears the album snapshots and the artwork.
 * The CacheFolder fixture writes files of chosen sizes into a temporary directory, and the
 * measurement then reads that directory.
 */
#include "preferences/CacheSize.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "preferences/CacheFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CacheSizeText, RoundsToWholeUnits) {
    // A value of 1536 (1.5 KB) rounds to 2 KB, and 2560 (2.5 KB) also gives 2 KB. One byte short
    // of 1 MB shows as 1024 KB, not 1 MB, and 3 GiB stays in MB as 3072 MB.
    const QList<std::pair<qint64, QString>> cases{
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},
        {2560, "2 KB"},
        {1024 * 1024 - 1, "1024 KB"},
        {1024 * 1024, "1 MB"},
        {qint64(1024) * 1024 * 1024 * 3, "3072 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(cacheSizeText(bytes), text) << bytes;
}

class CacheFolder : public ::testing::Test {
protected:
    // The parent folders are made first so that paths such as artwork/nested/… can be written. The
    // file is filled with 'x' bytes, so its size on disk equals `bytes`.
    void write(const QString& relativePath, qint64 bytes) {
        const QString path = dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }

    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
};

TEST_F(CacheFolder, AFreshInstallationMeasuresNothing) {
    // A folder that does not exist and an empty path both measure 0 rather than failing.
    EXPECT_EQ(cacheSize(dir.filePath("Pendrel")), 0);
    EXPECT_EQ(cacheSize(QString()), 0);
}

TEST_F(CacheFolder, CountsTheCacheFilesAndTheCoversButNothingElse) {
    write("album-cache-appleMusic.json", 100);
    write("album-cache-spotify.json", 20);
    write("album-cache.json", 3);
    write("tracks.json", 4000);
    write("defaults.json", 1'000'000); // not a cache file
    write("artwork/0123456789abcdef.jpg", 50'000);
    write("artwork/.hidden.jpg", 7);
    write("artwork/nested/00000000000000ff.jpg", 1'000'000); // not descended into
    write("artwork/fedcba9876543210.jpg.Ab12Cd", 9'000);     // a cover being written
    write("elsewhere.jpg", 800'000);
    // Both symbolic links point at the 800,000-byte file. The expected sum below leaves them out,
    // along with elsewhere.jpg itself.
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.jpg"), dir.filePath("artwork/linked.jpg")));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.jpg"), dir.filePath("tracks-link.json")));

    // The total is 54,130. It counts the three album-cache files, tracks.json and the two covers
    // directly in artwork/, including the hidden one. It leaves out defaults.json, the nested
    // folder, the cover with a temporary suffix and both links.
    EXPECT_EQ(cacheSize(folder()), 100 + 20 + 3 + 4000 + 50'000 + 7);
}

TEST_F(CacheFolder, TheMeasureAfterAClearSeesTheSnapshotsGone) {
    const AppPaths paths{folder(), dir.filePath("config")};
    AlbumMetadataCache snapshots(paths);
    ArtworkCache artwork(paths);
    ApplicationCacheFiles files(snapshots, artwork, folder());

    AlbumMetadataCache::Snapshot snapshot;
    snapshot.albums = {Album{}};
    snapshot.service = MusicServiceKind::spotify;
    snapshots.save(snapshot);
    write("artwork/0123456789abcdef.jpg", 500);
    // measure() returns a future, and result() waits for it. The total is above 500 because the
    // saved snapshot's file is counted on top of the 500-byte cover.
    EXPECT_GT(files.measure().result(), 500);

    files.clearSnapshots();
    files.clearArtwork();
    // Clearing both kinds leaves nothing that the measurement counts.
    EXPECT_EQ(files.measure().result(), 0);
}

} // namespace
