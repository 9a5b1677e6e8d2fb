#include "popup/CoverImageProvider.h"

#include "base/VirtualScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "model/ArtworkCache.h"
#include "model/ArtworkStore.h"
#include "support/ColourMatch.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class CoverImageProviderTest : public ::testing::Test, protected FakeServiceSet {
protected:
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

    ArtworkCache cache{AppPaths{}};
    VirtualScheduler scheduler;
    ArtworkStore store{cache, services, scheduler};
    CoverImageProvider provider{store};
};

} // namespace

TEST_F(CoverImageProviderTest, DecodesThePublishedCoverOfAnyAlbumID) {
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
