// A snapshot holding an album title of a hundred thousand characters: the panel shows it at once,
// elided within the caption, and goes on answering.
#include "PopupViewHarness.h"
#include "base/ServerText.h"
#include "popup/CoverFlowSlotModel.h"

#include <QQuickItem>

using namespace std::chrono_literals;

namespace {

class LongTitleRenderTest : public PopupViewHarness {};

bool isWhite(QColor pixel) {
    return pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200;
}

TEST_F(LongTitleRenderTest, AHundredThousandCharacterTitleIsDrawnElidedWithinTheCaption) {
    QList<Album> stored = albums("a", 0, 3);
    stored[0].title = QStringLiteral("Long words ").repeated(10'000).left(100'000);
    storeSnapshot(Source::recentlyPlayed, stored);
    create();
    for (int i = 0; i < stored.size(); ++i)
        publishCover(stored[i].id, coverColor(i));
    scheduler.advance(1s);
    showView();
    ASSERT_TRUE(nextFrame());

    QQuickItem* caption = find(QStringLiteral("caption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->property("title").toString(),
              cutServerText(stored[0].title, longestServerName));
    const QList<QQuickItem*> lines = caption->childItems().first()->childItems();
    ASSERT_EQ(lines.size(), 2);
    QQuickItem* title = lines.first();
    EXPECT_TRUE(title->property("truncated").toBool()) << "elided";
    const double maxWidth = caption->property("maxWidth").toDouble();
    EXPECT_LE(title->width(), maxWidth);

    // The title's letters lie within the caption, and none beside it on their line.
    const QImage image = frame(QStringLiteral("long-title"));
    const QRectF line = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    int inside = 0;
    int beside = 0;
    for (int y = int(line.top()); y < int(line.bottom()); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!isWhite(image.pixelColor(x, y)))
                continue;
            if (x >= line.left() - 1 && x <= line.right() + 1)
                ++inside;
            else
                ++beside;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(beside, 0);

    // And it goes on answering: a step names the next album.
    model->motion()->step(1);
    advance(60ms);
    advance(2s);
    ASSERT_TRUE(nextFrame());
    EXPECT_EQ(caption->property("title").toString(), stored[1].title);
}

} // namespace
