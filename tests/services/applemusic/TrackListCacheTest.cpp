#include "services/applemusic/TrackListCache.h"
#include "base/SerialQueue.h"
#include "support/TaskRunner.h"

#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace {

using FoundList = std::optional<QList<AlbumTrack>>;

QList<AlbumTrack> listOf(const QString& id) {
    return {AlbumTrack{.id = id}};
}

// The cache over a queue of the test's own, with its file in a temporary folder. The first look-up
// of a run reads the file on the file queue and merges it in on the cache queue.
class TrackListCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        TrackLists lists;
        lists.insert(QStringLiteral("A"), listOf(QStringLiteral("from the file")));
        lists.insert(QStringLiteral("B"), listOf(QStringLiteral("B from the file")));
        ASSERT_TRUE(writeTrackCacheFile(cache.file(), encodeTrackLists(lists)));
    }

    QTemporaryDir folder;
    SerialQueue cacheQueue{QStringLiteral("TrackListCacheTest")};
    TrackListCache cache{cacheQueue, folder.path()};
};

TEST_F(TrackListCacheTest, AListStoredWhileTheFileIsReadWinsOverTheFiles) {
    // The read waits behind a held block, so the store lands before the merge.
    std::promise<void> release;
    cache.queueFileWork([held = release.get_future().share()] { held.wait(); });
    TaskProbe<FoundList> found(cache.find(QStringLiteral("A")));
    ASSERT_FALSE(found.done());
    cache.store(QStringLiteral("A"), listOf(QStringLiteral("stored")));
    release.set_value();
    ASSERT_TRUE(waitUntilDone(found));
    EXPECT_EQ(found.get(), FoundList(listOf(QStringLiteral("stored"))));
    EXPECT_EQ(runTask(cache.find(QStringLiteral("B"))),
              FoundList(listOf(QStringLiteral("B from the file"))));
}

TEST_F(TrackListCacheTest, AFileReadBeforeAClearMergesNothing) {
    std::promise<void> release;
    cache.queueFileWork([held = release.get_future().share()] { held.wait(); });
    TaskProbe<FoundList> found(cache.find(QStringLiteral("A")));
    ASSERT_FALSE(found.done());
    // The read ends before the clear; the look-up resumes on this thread's event loop after it.
    release.set_value();
    cache.waitForFile();
    cache.clear();
    ASSERT_TRUE(waitUntilDone(found));
    EXPECT_EQ(found.get(), std::nullopt);
    EXPECT_EQ(runTask(cache.find(QStringLiteral("B"))), std::nullopt);
}

} // namespace
