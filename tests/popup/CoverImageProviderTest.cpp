/*
 * Tests the cover image provider: it turns a published cover into a QImage no larger than the
 * views ask for, gives each new cover a fresh source, keeps a small most-recently-asked cache of
 * decoded images, and can decode covers ahead on another thread. The fixture publishes
 * solid-colour covers into the artwork store and advances the virtual scheduler, so the tests read
 * the source only after that step. It then asks for the image by the id Qt Quick would build from
 * the source URL. The decode-ahead tests give the provider a recording decode that notes its
 * thread and can be held on a semaphore.
 */
#include "popup/CoverImageProvider.h"

#include "base/VirtualScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "support/ColourMatch.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

class CoverImageProviderTest : public ::testing::Test, protected FakeServiceSet {
protected:
    // Publishes a solid square of one colour; each test reads the source only after the 50ms
    // advance.
    void publish(const QString& albumID, QColor colour, int side = 600) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(colour);
        store.publish(Cover::encode(image).value(), albumID);
        scheduler.advance(50ms);
    }
    // What the views ask for: the id Qt Quick makes of the source, as it makes it.
    QImage request(const QString& albumID, QSize* size = nullptr, QSize requested = {}) {
        const QUrl source(CoverImageProvider::coverSource(store, albumID));
        const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        return provider.requestImage(source.isEmpty() ? albumID : id, size, requested);
    }

    // Members are built in declaration order, so the store must follow the cache and scheduler it
    // takes, and the provider must follow the store.
    ArtworkCache cache{AppPaths{}};
    VirtualScheduler scheduler;
    ArtworkStore store{cache, services, scheduler};
    CoverImageProvider provider{store};
};

} // namespace

TEST_F(CoverImageProviderTest, DecodesThePublishedCoverOfAnyAlbumID) {
    // The second id holds a slash, a query, a percent sign, a space and a non-ASCII letter, so the
    // source has to carry it through URL encoding and back.
    for (const QString& id : {QStringLiteral("plain"), QStringLiteral("a/b?c=d&e%f é")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(CoverImageProvider::coverSource(store, id), "");
        EXPECT_TRUE(request(id).isNull());
        publish(id, QColor(30, 160, 90), 300);
        EXPECT_TRUE(CoverImageProvider::coverSource(store, id).startsWith("image://cover/"));
        QSize size;
        const QImage image = request(id, &size);
        EXPECT_EQ(size, QSize(300, 300));
        ASSERT_EQ(image.size(), QSize(300, 300));
        EXPECT_TRUE(nearColour(image.pixelColor(150, 150), QColor(30, 160, 90), 4));
    }
}

// Each case checks that the decode fills the requested box while keeping the aspect ratio, e.g.
// 600x400 into 100x100 scales by 100/400 to 150x100. An empty request keeps the cover's size, and
// a larger request never enlarges it.
TEST_F(CoverImageProviderTest, DecodesJustLargeEnoughToFillTheRequestedSize) {
    const struct {
        QSize cover;
        QSize requested;
        QSize decoded;
    } cases[] = {
        {{300, 300}, {}, {300, 300}},
        {{300, 300}, {100, 100}, {100, 100}},
        {{600, 400}, {100, 100}, {150, 100}},   // the card crops the sides
        {{300, 300}, {1000, 1000}, {300, 300}}, // never enlarged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.requested.width()));
        QImage image(c.cover, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // Republishing under the same id replaces the previous case's cover.
        store.publish(Cover::encode(image).value(), "a");
        scheduler.advance(50ms);
        QSize size;
        EXPECT_EQ(request("a", &size, c.requested).size(), c.decoded);
        EXPECT_EQ(size, c.decoded);
    }
}

TEST_F(CoverImageProviderTest, ANewCoverGetsANewSource) {
    publish("a", Qt::red);
    const QString first = CoverImageProvider::coverSource(store, "a");
    EXPECT_TRUE(nearColour(request("a").pixelColor(0, 0), Qt::red, 4));
    publish("a", Qt::blue);
    EXPECT_NE(CoverImageProvider::coverSource(store, "a"), first);
    EXPECT_TRUE(nearColour(request("a").pixelColor(0, 0), Qt::blue, 4));
}

// Publishes one album more than the decoded limit, decodes "0", then asks for every other album so
// that "0" becomes the least recently asked for and is dropped. An unchanged cacheKey means the
// same decoded image came back without a second decode.
TEST_F(CoverImageProviderTest, KeepsOnlyTheLastFewDecoded) {
    const int albums = int(CoverImageProvider::decodedLimit) + 1;
    for (int i = 0; i < albums; ++i)
        publish(QString::number(i), QColor::fromHsv(i * 10, 200, 200));
    const qint64 first = request("0").cacheKey();
    // Asked again while among the last few: the same decoded image, no second decode.
    EXPECT_EQ(request("0").cacheKey(), first);
    for (int i = 1; i < albums; ++i)
        request(QString::number(i));
    EXPECT_NE(request("0").cacheKey(), first) << "the least recently asked for went first";
    EXPECT_EQ(request(QString::number(albums - 1)).cacheKey(),
              request(QString::number(albums - 1)).cacheKey());
}

namespace {

// Decodes as the provider would, noting on which thread; a decode can be held until released.
struct RecordingDecode {
    struct Call {
        QString colour;
        QThread* thread;
    };
    // Records the first pixel's colour and the thread under the mutex, then releases `entered` so
    // the test can wait for a count of decodes. It then blocks on `held`, which starts with 1000
    // permits, so decodes pass unless a test drains it.
    QImage operator()(const Cover& cover, QSize box) {
        QImage image = cover.decodeToFill(box);
        {
            std::lock_guard lock(mutex);
            calls.push_back({image.pixelColor(0, 0).name(), QThread::currentThread()});
        }
        entered.release();
        held.acquire();
        return image;
    }
    // Returns a copy taken under the lock, since decodes ahead add calls from another thread.
    std::vector<Call> made() {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::vector<Call> calls;
    QSemaphore entered;
    QSemaphore held{1000};
};

class CoverDecodeAheadTest : public CoverImageProviderTest {
protected:
    // The lambda holds its own copy of the shared pointer, so the recorder lives at least as long
    // as that lambda.
    std::shared_ptr<RecordingDecode> decodes = std::make_shared<RecordingDecode>();
    CoverImageProvider aheadProvider{store, [decodes = decodes](const Cover& cover, QSize box) {
                                         return (*decodes)(cover, box);
                                     }};

    // Unlike request(), this has no fallback for an album without a source, and it always passes a
    // box.
    QImage requestAt(const QString& albumID, QSize box) {
        const QUrl source(CoverImageProvider::coverSource(store, albumID));
        return aheadProvider.requestImage(
            source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1), nullptr, box);
    }
};

TEST_F(CoverDecodeAheadTest, CoversAskedAheadAreDecodedOnceAwayFromTheMainThread) {
    publish("shown", QColor(255, 0, 0));
    publish("next", QColor(0, 0, 255));
    // decodeAhead reports false until a request has given a size to decode at.
    EXPECT_FALSE(aheadProvider.decodeAhead({"next"})) << "no size asked for yet";
    requestAt("shown", {100, 100});
    ASSERT_TRUE(aheadProvider.decodeAhead({"next", "unknown album"}));
    // Two decodes are awaited: the main-thread request for "shown" and the decode ahead of "next".
    // The unknown album adds none, as the call count below shows.
    ASSERT_TRUE(decodes->entered.tryAcquire(2, 5000));

    const QImage next = requestAt("next", {100, 100});
    EXPECT_TRUE(nearColour(next.pixelColor(50, 50), QColor(0, 0, 255), 4));
    const auto calls = decodes->made();
    ASSERT_EQ(calls.size(), 2u) << "the request found it decoded";
    EXPECT_EQ(calls[0].thread, QThread::currentThread());
    EXPECT_NE(calls[1].thread, QThread::currentThread());
}

TEST_F(CoverDecodeAheadTest, ARequestWaitsForItsCoverUnderWayRatherThanDecodingItAgain) {
    publish("shown", QColor(255, 0, 0));
    publish("next", QColor(0, 0, 255));
    requestAt("shown", {100, 100});
    // Takes every permit, so the decode ahead blocks inside the recorder until the release thread
    // gives them back.
    decodes->held.acquire(decodes->held.available());
    ASSERT_TRUE(aheadProvider.decodeAhead({"next"}));
    ASSERT_TRUE(decodes->entered.tryAcquire(2, 5000)) << "the decode ahead has begun";
    // Let the decode under way end only once the main thread waits for it.
    std::thread release([&] { decodes->held.release(1000); });
    const QImage next = requestAt("next", {100, 100});
    release.join();
    EXPECT_TRUE(nearColour(next.pixelColor(50, 50), QColor(0, 0, 255), 4));
    // Still two calls, so the request for "next" took the result of the decode already under way
    // and did not decode it again.
    EXPECT_EQ(decodes->made().size(), 2u);
}

} // namespace
