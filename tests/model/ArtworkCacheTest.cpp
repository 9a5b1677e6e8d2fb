/*
 * Tests the artwork cache: its hashed file names, image downscaling and thumbnail decoding, a
 * bounded in-memory LRU layer, and JPEG files kept in an artwork folder under the application
 * folder. A store puts a cover in memory and writes it to disk, stamped with a generation read
 * beforehand, so clearAll can void stores begun before it. memoryCover checks memory only, while
 * diskCover reads a file, downscales it and fills memory. beginFetch and endFetch keep one fetch
 * per key at a time, and background stores must be waited on before the folder is inspected.
 */
#include "model/ArtworkCache.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>

namespace {

// Creates a solid image of the given size and colour in a 32-bit RGB format.
QImage filledImage(int width, int height, QColor colour = Qt::darkCyan) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes a solid image into a Cover, expecting the encoding to succeed.
Cover filledCover(int width, int height, QColor colour = Qt::darkCyan) {
    return Cover::encode(filledImage(width, height, colour)).value();
}

// Encodes an image as JPEG bytes in memory; the transformation is recorded as orientation metadata
// rather than applied to the pixels, so a reader must honour it to get the turned size.
QByteArray
jpegData(const QImage& image,
         QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(transformation);
    writer.write(image);
    return data;
}

// Members are built in declaration order, so the temporary folder exists before paths and the
// cache are built from it.
class ArtworkCacheFixture : public ::testing::Test {
protected:
    QTemporaryDir home;
    AppPaths paths{home.filePath("Pendrel"), home.filePath("config")};
    ArtworkCache cache{paths};

    QString artworkFolder() const { return QDir(paths.applicationFolder).filePath("artwork"); }
    // Hidden files are listed too, so none escape the folder checks.
    QStringList artworkFiles() const {
        return QDir(artworkFolder()).entryList(QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST(ArtworkCacheNames, HashesKeysWithTheGivenStartValue) {
    const struct {
        QString key;
        QString name;
    } cases[] = {
        {"abc", "e16801510db89efd.jpg"},
        {"", "14650fb0739d0383.jpg"},
        // Hashes below 2^60 keep their leading zeros: every name is 16 digits.
        {"spotify:album400", "0eed20f9241311ca.jpg"},
        {"spotify:album8500", "00a33ff56d2a63c1.jpg"},
        // The key's UTF-8 bytes are hashed.
        {"spotify:é", "ac6d06b3bc43935b.jpg"},
    };
    // Each name is a 16-digit lowercase hexadecimal hash of the key's UTF-8 bytes plus .jpg,
    // pinned to fixed values; the two checks below show that letter case and the service prefix
    // change the name.
    for (const auto& c : cases)
        EXPECT_EQ(ArtworkCache::fileName(c.key), c.name) << c.key.toStdString();
    EXPECT_NE(ArtworkCache::fileName("spotify:ABC"), ArtworkCache::fileName("spotify:abc"));
    EXPECT_NE(ArtworkCache::fileName("spotify:x"), ArtworkCache::fileName("appleMusic:x"));
}

TEST(ArtworkCacheDownscale, TruncatesAndNeverEnlarges) {
    const struct {
        QSize in;
        double limit;
        std::optional<QSize> out;
    } cases[] = {
        {{500, 300}, 600, QSize(500, 300)},  {{1200, 900}, 600, QSize(600, 450)},
        {{900, 1200}, 600, QSize(450, 600)}, {{1000, 333}, 600, QSize(600, 199)},
        {{3000, 1}, 600, QSize(600, 1)},     {{601, 601}, 600, QSize(600, 600)},
        {{1000, 1000}, 0.5, QSize(1, 1)},    {{0, 10}, 600, std::nullopt},
        {{10, -1}, 600, std::nullopt},
    };
    // The longer side is cut to the limit and the other side is scaled by the same factor and
    // truncated: 1000x333 at 600 scales by 0.6, giving 199.8 and so 199. Sizes within the limit
    // stay as they are, results never fall below 1x1 (1000x1000 at 0.5), and a zero or negative
    // side gives nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ArtworkCache::downscaledSize(c.in, c.limit), c.out)
            << c.in.width() << "x" << c.in.height() << " at " << c.limit;

    const auto scaled = ArtworkCache::downscale(filledImage(1200, 900), 600);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(600, 450));
    // A null image has no downscaled form.
    EXPECT_FALSE(ArtworkCache::downscale(QImage(), 600));
}

TEST(ArtworkCacheThumbnail, HonoursOrientationAndNeverEnlarges) {
    const QByteArray rotated =
        jpegData(filledImage(80, 40), QImageIOHandler::TransformationRotate90);
    // The JPEG holds 80x40 pixels marked for a 90-degree turn, so the expected sizes are of the
    // turned 40x80 image: unchanged at 600, 10x20 at 20, and clamped to 1x1 at 0.
    const struct {
        double limit;
        QSize size;
    } cases[] = {{600, {40, 80}}, {20, {10, 20}}, {0, {1, 1}}};
    for (const auto& c : cases) {
        const auto image = ArtworkCache::thumbnail(rotated, c.limit);
        ASSERT_TRUE(image) << c.limit;
        EXPECT_EQ(image->size(), c.size) << c.limit;
    }
    // Bytes that are not an image give no thumbnail.
    EXPECT_FALSE(ArtworkCache::thumbnail("not an image", 600));
}

TEST_F(ArtworkCacheFixture, StoresJpegAndFindsItInMemoryThenOnDisk) {
    // Stores with a cost of 1000 and the current generation, so the store is not voided.
    cache.store(filledCover(300, 200), "spotify:a", 1000, cache.generation());
    const auto memory = cache.memoryCover("spotify:a");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->size(), QSize(300, 200));

    // With a folder, filePath has a value, and it names fileName inside the artwork folder.
    const QString file = *cache.filePath("spotify:a");
    EXPECT_EQ(file, QDir(artworkFolder()).filePath(ArtworkCache::fileName("spotify:a")));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(3).startsWith("\xff\xd8\xff")); // a bare JPEG
    EXPECT_EQ(artworkFiles(), QStringList{ArtworkCache::fileName("spotify:a")});

    // A fresh process: memory starts empty; a disk hit fills it, so the next lookup needs no file.
    ArtworkCache restarted(paths);
    EXPECT_FALSE(restarted.memoryCover("spotify:a"));
    // A key that was never stored misses on disk too.
    EXPECT_FALSE(restarted.diskCover("appleMusic:a"));
    const auto disk = restarted.diskCover("spotify:a");
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->size(), QSize(300, 200));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(restarted.memoryCover("spotify:a"));
}

TEST_F(ArtworkCacheFixture, DiskHitsAreThumbnailsCostedByFileSize) {
    const QByteArray data = jpegData(filledImage(1200, 800));
    QFile file(*cache.filePath("k"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    // A 1200x800 file comes back as a 600x400 thumbnail, because disk reads are limited to 600 on
    // the longer side.
    const auto image = cache.diskCover("k");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(600, 400));

    QFile corrupt(*cache.filePath("corrupt"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("garbage");
    corrupt.close();
    // A file that does not decode is a miss and leaves nothing in memory.
    EXPECT_FALSE(cache.diskCover("corrupt"));
    EXPECT_FALSE(cache.memoryCover("corrupt"));
}

TEST_F(ArtworkCacheFixture, OnlyRegularFilesWithinTheLimitAreRead) {
    const QString file = *cache.filePath("k");
    const QString fifo = home.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A cover followed by zeros up to `size` (sparse: no disk used); JPEG ignores what follows.
    const auto paddedCover = [&](qint64 size) {
        QFile cover(file);
        ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
        cover.write(jpegData(filledImage(20, 10)));
        cover.close();
        ASSERT_TRUE(QFile::resize(file, size));
    };
    const auto linkTo = [&](const QString& target) { ASSERT_TRUE(QFile::link(target, file)); };
    // The size limit is inclusive: a file of exactly diskFileSizeLimit bytes is read and one byte
    // more is not; a FIFO and links to a FIFO or a device are refused.
    const struct {
        const char* name;
        std::function<void()> place;
        bool read;
    } cases[] = {
        {"a cover at the limit", [&] { paddedCover(ArtworkCache::diskFileSizeLimit); }, true},
        {"a cover past the limit", [&] { paddedCover(ArtworkCache::diskFileSizeLimit + 1); },
         false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0); }, false},
        {"a link to a FIFO", [&] { linkTo(fifo); }, false},
        {"a link to /dev/zero", [&] { linkTo(QStringLiteral("/dev/zero")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        c.place();
        // A fresh cache for each case keeps an earlier hit in memory from hiding the disk result.
        ArtworkCache restarted(paths);
        const auto cover = restarted.diskCover("k"); // at once, whatever lies there
        EXPECT_EQ(cover.has_value(), c.read);
        EXPECT_EQ(restarted.memoryCover("k").has_value(), c.read);
        if (cover) {
            EXPECT_EQ(cover->size(), QSize(20, 10));
        }
    }
    QFile::remove(file);
}

TEST_F(ArtworkCacheFixture, ReplacesAFileWholeSoReadersNeverSeeHalfAJpeg) {
    cache.store(filledCover(64, 64, Qt::red), "k", 1, cache.generation());
    QFile reader(*cache.filePath("k"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    cache.store(filledCover(640, 640, Qt::blue), "k", 1, cache.generation());
    // The open reader still holds the whole old file: the new one was renamed over it, not
    // rewritten in place.
    const QImage old = QImage::fromData(reader.readAll());
    EXPECT_EQ(old.size(), QSize(64, 64));
    EXPECT_EQ(artworkFiles(), QStringList{ArtworkCache::fileName("k")});
    ArtworkCache restarted(paths);
    // The replacement was stored at 640x640 and reads back as a 600x600 thumbnail.
    EXPECT_EQ(restarted.diskCover("k")->size(), QSize(600, 600));
}

TEST_F(ArtworkCacheFixture, TheFirstUseRemovesStaleTemporaryFilesOfCoversOnly) {
    using std::chrono::minutes;
    // Ages are set relative to staleTemporaryFileAge, so the cases follow that constant if it
    // changes.
    const minutes stale = std::chrono::duration_cast<minutes>(ArtworkCache::staleTemporaryFileAge);
    const struct {
        const char* name;
        minutes age;
        bool removed;
    } files[] = {
        {"0123456789abcdef.jpg.Ab12Cd", stale + minutes(1), true},
        {"0123456789abcdef.jpg.zzzzzz", minutes(24 * 60), true},
        {"fedcba9876543210.jpg.Q8xZ1a", stale - minutes(1), false}, // a write may be at it
        {"0123456789abcdef.jpg", minutes(24 * 60), false},
        {"0123456789ABCDEF.jpg.Ab12Cd", minutes(24 * 60), false},
        {"0123456789abcdef.jpg.Ab12C", minutes(24 * 60), false},
        {"0123456789abcdef.png.Ab12Cd", minutes(24 * 60), false},
        {"notes.txt.Ab12Cd", minutes(24 * 60), false},
    };
    // Only names of 16 lowercase hex digits, .jpg and a six-character suffix that are older than
    // the stale age are removed; uppercase digits, a five-character suffix, another extension,
    // other names and fresh files stay.
    QStringList kept;
    for (const auto& f : files) {
        QFile file(QDir(artworkFolder()).filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        file.flush(); // before the time is set, which a later write would move
        ASSERT_TRUE(file.setFileTime(
            QDateTime::currentDateTime().addSecs(-std::chrono::seconds(f.age).count()),
            QFileDevice::FileModificationTime));
        if (!f.removed)
            kept << QString::fromLatin1(f.name);
    }
    ArtworkCache restarted(paths);
    // Waiting on background work before listing lets any cleanup started by the new cache finish.
    restarted.waitForBackgroundStores();
    QStringList left = artworkFiles();
    left.sort();
    kept.sort();
    EXPECT_EQ(left.join(' ').toStdString(), kept.join(' ').toStdString());
}

// With no folder there is no file path, so stores stay in memory and disk lookups miss.
TEST(ArtworkCacheWithoutFolder, OnlyFillsMemory) {
    ArtworkCache cache(AppPaths{});
    EXPECT_FALSE(cache.filePath("k"));
    cache.store(filledCover(10, 10), "k", 1, cache.generation());
    EXPECT_TRUE(cache.memoryCover("k"));
    EXPECT_FALSE(cache.diskCover("other"));
}

TEST(ArtworkCacheMemory, IsBoundedByCountAndCost) {
    ArtworkCache cache(AppPaths{});
    const Cover image = filledCover(4, 4);
    // 80 covers at most, and 48 MiB at most.
    for (int i = 0; i <= 80; ++i)
        cache.store(image, QString("count:%1").arg(i), 1, cache.generation());
    // 81 stores against an 80-cover limit evict only the first.
    EXPECT_FALSE(cache.memoryCover("count:0"));
    EXPECT_TRUE(cache.memoryCover("count:1"));
    EXPECT_TRUE(cache.memoryCover("count:80"));

    const qint64 third = 16 * 1024 * 1024;
    // Four stores of 16 MiB each reach 64 MiB, over the 48 MiB limit, so the oldest goes and 48
    // MiB remain.
    for (int i = 0; i < 4; ++i)
        cache.store(image, QString("cost:%1").arg(i), third, cache.generation());
    EXPECT_FALSE(cache.memoryCover("cost:0"));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(cache.memoryCover(QString("cost:%1").arg(i))) << i;
}

TEST(ArtworkCacheMemory, KeepsEverythingWithinBothLimits) {
    ArtworkCache cache(AppPaths{});
    const Cover image = filledCover(4, 4);
    // 79 small covers and one of 40 MiB: 80 covers, under 48 MiB in all.
    for (int i = 0; i < 79; ++i)
        cache.store(image, QString("small:%1").arg(i), 100 * 1024, cache.generation());
    cache.store(image, "large", 40 * 1024 * 1024, cache.generation());
    for (int i = 0; i < 79; ++i)
        EXPECT_TRUE(cache.memoryCover(QString("small:%1").arg(i))) << i;
    EXPECT_TRUE(cache.memoryCover("large"));
}

TEST(ArtworkMemoryCache, EvictsLeastRecentlyUsedFirst) {
    // Holds up to 3 entries with a total cost of up to 100.
    ArtworkMemoryCache memory(3, 100);
    const Cover image = filledCover(1, 1);
    memory.insert("a", image, 10);
    memory.insert("b", image, 10);
    memory.insert("c", image, 10);
    EXPECT_TRUE(memory.cover("a")); // now most recent
    // The fourth entry evicts the least recently used, b, by count, because reading a made a the
    // most recent.
    memory.insert("d", image, 10);
    EXPECT_FALSE(memory.cover("b"));
    EXPECT_TRUE(memory.cover("a"));

    memory.insert("a", image, 60); // replacing an entry replaces its cost
    EXPECT_EQ(memory.totalCost(), 80);
    memory.insert("e", image, 30); // 110 is over the cost limit: the oldest, "c", goes
    EXPECT_EQ(memory.totalCost(), 100);
    EXPECT_FALSE(memory.cover("c"));
    EXPECT_TRUE(memory.cover("d"));

    memory.insert("huge", image, 101); // alone beyond the limit: not kept, nothing evicted
    EXPECT_FALSE(memory.cover("huge"));
    EXPECT_EQ(memory.count(), 3);
}

TEST_F(ArtworkCacheFixture, ClearAllEmptiesEverythingButKeepsTheFolder) {
    cache.store(filledCover(8, 8), "k", 1, cache.generation());
    QDir(artworkFolder()).mkdir("stray");
    const auto fetch = cache.beginFetch("inflight");
    ASSERT_TRUE(fetch);

    // clearAll cancels in-flight fetches, empties the fetch table and memory, and deletes every
    // entry in the artwork folder, subfolders included, while keeping the folder.
    cache.clearAll();
    EXPECT_TRUE(fetch->isCancelled());
    EXPECT_TRUE(cache.beginFetch("inflight")); // the table is empty
    EXPECT_FALSE(cache.memoryCover("k"));
    EXPECT_TRUE(QDir(artworkFolder()).exists());
    EXPECT_TRUE(QDir(artworkFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ArtworkCacheFixture, AStoreBegunBeforeClearAllLeavesNothing) {
    const quint64 before = cache.generation();
    cache.clearAll();
    // The generation read before clearAll is now stale, so this store neither fills memory nor
    // writes a file.
    cache.store(filledCover(8, 8), "k", 1, before);
    EXPECT_FALSE(cache.memoryCover("k"));
    EXPECT_TRUE(artworkFiles().isEmpty());
}

TEST_F(ArtworkCacheFixture, AFetchOnlyEndsItsOwnInflightEntry) {
    const auto first = cache.beginFetch("k");
    ASSERT_TRUE(first);
    EXPECT_FALSE(cache.beginFetch("k")); // never twice at once
    cache.clearAll();
    const auto second = cache.beginFetch("k");
    ASSERT_TRUE(second);

    // endFetch with a handle other than the current one leaves the entry in place, so a late
    // cancelled fetch cannot free the key while a second fetch of it is running.
    cache.endFetch("k", first); // the cancelled fetch finishing late
    EXPECT_FALSE(cache.beginFetch("k"));
    cache.endFetch("k", second);
    EXPECT_TRUE(cache.beginFetch("k"));
}

TEST_F(ArtworkCacheFixture, StoresInTheBackground) {
    cache.storeInBackground(filledCover(8, 8), "k", 1, cache.generation());
    // The store runs in the background, so waiting is needed before the folder is listed.
    cache.waitForBackgroundStores();
    EXPECT_EQ(artworkFiles(), QStringList{ArtworkCache::fileName("k")});
}
