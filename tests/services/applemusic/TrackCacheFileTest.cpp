/*
 * Checks that readTrackCacheFile returns the decoded lists only from a regular file no larger than
 * trackCacheFileSizeLimit. For an oversized file, a FIFO, or a link to a FIFO or a device, it must
 * return an empty TrackLists without blocking.
 */
#include "services/applemusic/TrackCacheFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

TEST(TrackCacheFile, OnlyARegularFileWithinTheLimitIsRead) {
    QTemporaryDir folder;
    const QString file = folder.filePath("tracks.json");
    const QString fifo = folder.filePath("fifo");
    // This FIFO serves as a link target; the file under test is placed anew for each case.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const TrackLists lists{{"album", {AlbumTrack{"track", "Title"}}}};
    // The lists followed by spaces up to `size`, which JSON allows.
    const auto paddedLists = [&](qint64 size) {
        QByteArray contents = encodeTrackLists(lists);
        // Trailing spaces keep the JSON valid, so being one byte over the limit is the only reason
        // to reject.
        contents.resize(size, ' ');
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(contents), size);
    };
    const auto linkTo = [&](const QString& target) { ASSERT_TRUE(QFile::link(target, file)); };
    const struct {
        const char* name;
        std::function<void()> place;
        bool read;
    } cases[] = {
        {"a file at the limit", [&] { paddedLists(trackCacheFileSizeLimit); }, true},
        {"a file past the limit", [&] { paddedLists(trackCacheFileSizeLimit + 1); }, false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0); }, false},
        {"a link to a FIFO", [&] { linkTo(fifo); }, false},
        {"a link to /dev/zero", [&] { linkTo(QStringLiteral("/dev/zero")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        c.place();
        EXPECT_EQ(readTrackCacheFile(file), c.read ? lists : TrackLists()); // at once
    }
}
