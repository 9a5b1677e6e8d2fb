/*
 * Draws the cover flow through PopupViewHarness and checks the result in three ways: item
 * positions mapped into the scene, pixels of a drawn frame, and properties of named items such as
 * the caption's title and opacity. Expected card positions come from the same layout functions the
 * view uses (horizontalOffset, slotScale, placeCard), so changing those formulas moves the cards
 * and the expectations together. Time moves only through the harness's advance and scheduler
 * calls. The one exception is the decode test, which waits in real time because its covers are
 * decoded on other threads.
 */
#include "PopupViewHarness.h"
#include "model/ArtworkStore.h"
#include "model/MusicServiceError.h"
#include "popup/CoverFlowLayout.h"
#include "popup/CoverFlowSlotModel.h"
#include "popup/CoverImageProvider.h"
#include "support/ColourMatch.h"

#include <QTest>
#include <QThread>

#include <mutex>

using namespace std::chrono_literals;

namespace {

// Rendered edges blend into the glass behind them.
bool near(QColor actual, QColor expected) {
    // The tolerance of 60 lets anti-aliased edges and glass-tinted pixels still count as the
    // expected colour; the column and edge checks below depend on that slack.
    return nearColour(actual, expected, 60);
}

// How many pixels of column `x` are close to `color`.
int columnHeight(const QImage& image, int x, QColor color) {
    int count = 0;
    // Counts matching pixels anywhere in the column, not one unbroken run. Another patch of the
    // same colour in that column would add to the total.
    for (int y = 0; y < image.height(); ++y)
        count += near(image.pixelColor(x, y), color) ? 1 : 0;
    return count;
}

class CoverFlowRenderTest : public PopupViewHarness {};

TEST_F(CoverFlowRenderTest, CardsStandWhereTheLayoutSays) {
    // With each count, all seven slots from -3 to 3 must have an item, so even a single album
    // fills every slot.
    for (int count : {1, 3, 20}) {
        SCOPED_TRACE(count);
        showAlbums(count);
        const double card = cardModel().card();
        ASSERT_DOUBLE_EQ(card, 172.8) << "0.8 of the 216-point flow";
        // The flow sits inside the window's margins of 28 and 12 points.
        const QPointF middle(265, 120);
        for (int slot = -3; slot <= 3; ++slot) {
            QQuickItem* item = front(slot);
            ASSERT_TRUE(item) << slot;
            const QPointF centre = item->mapToScene(QPointF(card / 2, card / 2));
            EXPECT_NEAR(centre.x(), middle.x() + horizontalOffset(slot, card), 0.5) << slot;
            // With a scale of 1 this is 0.025 × 172.8 − 11 = −6.68, so the centre sits 6.68 points
            // above the flow's middle. Each 0.1 of scale lost lowers it by a further 8.64 points.
            const double down = (1 - slotScale(slot)) * card * 0.5 + 0.025 * card - 11;
            EXPECT_NEAR(centre.y(), middle.y() + down, 0.5) << slot;
        }
        frame(QStringLiteral("cover-flow-%1-albums").arg(count));
        // Tears down items, then the window, engine and model, so the next count's showAlbums
        // builds everything anew and no item outlives the engine or model it was bound to.
        delete std::exchange(root, nullptr);
        window.reset();
        engine.reset();
        model.reset();
    }
}

TEST_F(CoverFlowRenderTest, TheCentreCardFacesTheViewerAndSideCardsTurnToIt) {
    showAlbums(20);
    const QImage image = frame(QStringLiteral("turned-side-cards"));
    QQuickItem* centre = front(0);
    ASSERT_TRUE(centre);
    const double card = cardModel().card();
    const QPointF middle = centre->mapToScene(QPointF(card / 2, card / 2));
    EXPECT_TRUE(near(image.pixelColor(middle.toPoint()), coverColor(0)))
        << image.pixelColor(middle.toPoint()).name().toStdString();

    // The right neighbour (green) turns its inner, left edge towards the viewer: its edge
    // projects taller and its visible columns grow shorter outwards; the left one mirrors it.
    QQuickItem* right = front(1);
    // The scene height of the card's vertical edge at local x. The perspective turn stretches or
    // shrinks that span, which is how the inner and outer edges are told apart without reading
    // pixels.
    const auto edgeHeight = [&](QQuickItem* item, double x) {
        return item->mapToScene(QPointF(x, card)).y() - item->mapToScene(QPointF(x, 0)).y();
    };
    EXPECT_GT(edgeHeight(right, 0), card * 1.1);
    EXPECT_LT(edgeHeight(right, card), card * 0.95);
    const QPointF rightOuter = right->mapToScene(QPointF(card, card / 2));
    // Both columns sit 4 pixels inside an edge, clear of the blended pixels there.
    const int innerColumn = int(centre->mapToScene(QPointF(card, card / 2)).x()) + 4;
    const int outerColumn = int(rightOuter.x()) - 4;
    const int innerHeight = columnHeight(image, innerColumn, coverColor(1));
    const int outerHeight = columnHeight(image, outerColumn, coverColor(1));
    EXPECT_GT(innerHeight, outerHeight + 2) << innerHeight << " " << outerHeight;
    // Makes sure the outer column really falls on the green card. Otherwise an empty column of
    // height 0 would let the previous comparison pass trivially.
    EXPECT_GT(outerHeight, 80);

    QQuickItem* left = front(-1);
    EXPECT_GT(edgeHeight(left, card), card * 1.1);
    const int leftOuter = int(left->mapToScene(QPointF(0, card / 2)).x()) + 4;
    const int leftInner = int(centre->mapToScene(QPointF(0, card / 2)).x()) - 4;
    // Slot −1 is compared with coverColor(19), the last of the 20 albums, so the flow wraps around
    // to place it left of the first.
    EXPECT_GT(columnHeight(image, leftInner, coverColor(19)),
              columnHeight(image, leftOuter, coverColor(19)) + 2);
}

TEST_F(CoverFlowRenderTest, OnlyCardsWhoseBlurShowsTakeTheBlursSamples) {
    showAlbums(20);
    // Waits for a drawn frame so the cards' shader effects exist before their properties are read.
    ASSERT_TRUE(nextFrame());
    // The shader of the card's middle, which it draws at rest with the whole card's.
    const auto middleShader = [&](int slot) {
        QQuickItem* card = front(slot);
        // The non-blending shader effect among the card's children is the one that draws its
        // middle; an empty name means the slot has no card or no such child.
        for (QQuickItem* child : card ? card->childItems() : QList<QQuickItem*>())
            if (child->inherits("QQuickShaderEffect") && !child->property("blending").toBool())
                return child->property("fragmentShader").toUrl().fileName();
        return QString();
    };
    const struct {
        int slot;
        const char* shader;
    } cases[] = {
        {0, "wedge-middle.frag.qsb"},         {1, "wedge-middle.frag.qsb"},
        {-1, "wedge-middle.frag.qsb"},        {2, "wedge-middle-blurred.frag.qsb"},
        {3, "wedge-middle-blurred.frag.qsb"}, {-3, "wedge-middle-blurred.frag.qsb"},
    };
    // The failure message includes the layout's blur for the slot, which shows whether the layout
    // or the view made the wrong choice of shader.
    for (const auto& c : cases)
        EXPECT_EQ(middleShader(c.slot).toStdString(), c.shader)
            << "card " << c.slot << ", blur " << placeCard(c.slot, {}).blur;
}

TEST_F(CoverFlowRenderTest, ACoverReplacesItsPlaceholder) {
    showAlbums(5, false);
    QQuickItem* centre = front(0);
    const double card = cardModel().card();
    // Sampled at 0.8 of the card's height, on the placeholder's dark background.
    const QPoint middle = centre->mapToScene(QPointF(card / 2, card * 0.8)).toPoint();
    const QImage before = frame(QStringLiteral("placeholder"));
    EXPECT_FALSE(near(before.pixelColor(middle), Qt::red));
    EXPECT_LT(before.pixelColor(middle).value(), 90) << "the dark diagonal background";

    publishCover(QStringLiteral("a0"), Qt::red);
    // Lets the published cover reach the view. Only 100 ms pass, so a fade-in any longer than that
    // would leave the pixel short of red.
    scheduler.advance(100ms);
    const QImage after = frame(QStringLiteral("cover-arrived"));
    EXPECT_TRUE(near(after.pixelColor(middle), Qt::red)) << "at once, without a fade";
}

TEST_F(CoverFlowRenderTest, TheCaptionShowsAtRestAndHidesWhileScrolling) {
    showAlbums(20);
    QQuickItem* caption = find(QStringLiteral("caption"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_DOUBLE_EQ(caption->opacity(), 1);
    // Under the centre card: 0.475 x 172.8 + 19 points below the flow's middle.
    EXPECT_NEAR(caption->mapToScene(QPointF(caption->width() / 2, caption->height() / 2)).y(),
                120 + 0.475 * 172.8 + 19, 1);
    frame(QStringLiteral("caption-at-rest"));

    // After the step, 160 ms must be enough to hide the caption fully, and 2 s more enough to
    // finish the move and show it again fully.
    model->motion()->step(1);
    advance(60ms);
    advance(100ms);
    EXPECT_DOUBLE_EQ(caption->opacity(), 0);
    frame(QStringLiteral("caption-while-scrolling"));
    advance(2s);
    EXPECT_DOUBLE_EQ(caption->opacity(), 1);
}

// Frame by frame after a wheel step (16 ms apart, as the screen shows them): the caption goes on
// naming the album it stood under while it fades, and names the next album only once that card
// is the one at the centre.
TEST_F(CoverFlowRenderTest, TheNextCaptionWaitsForItsCard) {
    showAlbums(20);
    QQuickItem* caption = find(QStringLiteral("caption"));
    ASSERT_EQ(caption->property("title").toString(), QStringLiteral("a0"));
    // A missing album yields 99, which fails the distance check below rather than passing it.
    const auto distanceOf = [&](const QString& albumID) {
        for (int row = 0; row < cardModel().rowCount(); ++row)
            if (cardModel().index(row).data(CoverFlowSlotModel::AlbumIdRole) == albumID)
                return cardModel().placement(row).distance;
        return 99.0;
    };

    model->motion()->scroll({false, {}, {}, 0, -1});
    QString shown = caption->property("title").toString();
    bool wasVisible = true;
    // 40 frames of 16 ms each, 624 ms in total, are enough for the step to settle and the new
    // caption to fade in.
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        if (frame > 0)
            advance(16ms);
        const QString title = caption->property("title").toString();
        const bool visible = caption->isVisible() && caption->opacity() > 0;
        if (frame < 12)
            this->frame(QStringLiteral("wheel-step-%1").arg(frame, 2, 10, QLatin1Char('0')));
        // Whenever a1 is named on screen, its card must already be within half a slot of the
        // centre.
        if (visible && title == QStringLiteral("a1")) {
            EXPECT_LT(std::abs(distanceOf(title)), 0.5) << "named before its card came";
        }
        // Titles are compared only between two visible frames in a row, so the title may change
        // only while the caption is hidden.
        if (visible && wasVisible) {
            EXPECT_EQ(title, shown) << "changed while on screen";
        }
        shown = title;
        wasVisible = visible;
    }
    EXPECT_EQ(shown, QStringLiteral("a1"));
    EXPECT_DOUBLE_EQ(caption->opacity(), 1);
}

TEST_F(CoverFlowRenderTest, TheLoadingIndicatorShowsOnlyWithNoAlbums) {
    // hold keeps the album load pending, so the view is shown with no albums at all.
    appleMusic().ops.loadAlbums.hold();
    create();
    model->prepareForShow();
    showView();
    QQuickItem* indicator = find(QStringLiteral("loadingIndicator"));
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_FALSE(find(QStringLiteral("loadError"))->isVisible());
    EXPECT_EQ(cardModel().rowCount(), 0);
    const QImage image = frame(QStringLiteral("loading"));
    const QPoint middle = indicator->mapToScene(QPointF(indicator->width() / 2, 15)).toPoint();
    // A value above 200 means something lit is drawn 15 points down the indicator, not just the
    // empty panel.
    EXPECT_GT(image.pixelColor(middle).value(), 200) << "the lit centre bar";

    // Three albums resolve into nine rows, so rows are not one per album.
    appleMusic().ops.loadAlbums.resolve(AlbumPage{albums("a", 0, 3), false});
    // Delivers the resolved result, which arrives as posted events.
    runPosted();
    EXPECT_FALSE(indicator->isVisible()) << "albums arrived";
    EXPECT_EQ(cardModel().rowCount(), 9);
}

TEST_F(CoverFlowRenderTest, TheLoadErrorShowsOnlyWithNoAlbums) {
    appleMusic().ops.loadAlbums.setFailure(MusicServiceError::sourceUnavailable("Nope."));
    create();
    model->prepareForShow();
    // Lets the failing load finish before the view is shown, so the error is already set when the
    // view binds to it.
    scheduler.advance(1s);
    showView();
    QQuickItem* error = find(QStringLiteral("loadError"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    // Compares against the loader's own text, with an empty string if the loader has no error.
    EXPECT_EQ(error->property("text").toString(), model->loader()->loadError().value_or(QString()));
    EXPECT_FALSE(find(QStringLiteral("loadingIndicator"))->isVisible());
    frame(QStringLiteral("load-error"));
}

} // namespace

namespace {

// The cover of a card that a wheel step brings in is decoded on another thread before the step,
// not on the main thread when the card first needs it.
TEST_F(CoverFlowRenderTest, ACardComingInFindsItsCoverDecodedAhead) {
    // Decode calls come from other threads, so the log is guarded by its own mutex.
    struct Decodes {
        std::mutex mutex;
        std::vector<std::pair<quint64, QThread*>> made; // cover serial, thread
    };
    // Held through a shared_ptr copied into the decode callback, so the log stays valid for as
    // long as the provider that the engine owns.
    auto decodes = std::make_shared<Decodes>();
    showAlbums(20);
    // Replaces the provider so every later decode goes through the logging callback.
    engine->removeImageProvider(QLatin1String(CoverImageProvider::name));
    engine->addImageProvider(
        QLatin1String(CoverImageProvider::name),
        new CoverImageProvider(*model->artworkStore(), [decodes](const Cover& cover, QSize box) {
            std::lock_guard lock(decodes->mutex);
            decodes->made.emplace_back(cover.serial(), QThread::currentThread());
            return cover.decodeToFill(box);
        }));
    // New covers for all: the cards on show have theirs decoded by the new provider, which
    // learns the size they ask for.
    for (int i = 0; i < 20; ++i)
        publishCover(QStringLiteral("a%1").arg(i), coverColor(i + 1));
    advance(100ms);
    const auto decodedOf = [&](const QString& albumID) {
        // A cover's serial ties each logged decode to one album's current cover.
        const quint64 serial = model->artworkStore()->artwork().value(albumID).serial();
        std::lock_guard lock(decodes->mutex);
        std::vector<QThread*> threads;
        for (const auto& [made, thread] : decodes->made)
            if (made == serial)
                threads.push_back(thread);
        return threads;
    };
    ASSERT_EQ(decodedOf(QStringLiteral("a0")).size(), 1u);
    // The next card on each side is decoded ahead, in the time a move takes to bring it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !decodedOf(QStringLiteral("a5")).empty(); }, 5000));

    model->motion()->scroll({false, {}, {}, 0, -1});
    for (int frame = 0; frame < 20; ++frame)
        advance(16ms);
    // After one wheel step and 320 ms, slot 4 must have settled exactly at distance 4, and it must
    // hold a5.
    ASSERT_EQ(cardModel().placement(cardModel().rowOfSlot(4)).distance, 4);
    const QString entered = cardModel()
                                .index(cardModel().rowOfSlot(4))
                                .data(CoverFlowSlotModel::AlbumIdRole)
                                .toString();
    ASSERT_EQ(entered, QStringLiteral("a5"));
    const std::vector<QThread*> threads = decodedOf(entered);
    ASSERT_EQ(threads.size(), 1u);
    // Exactly one decode of a5, and not on the main thread, so the card found its cover ready and
    // did not decode it while drawing.
    EXPECT_NE(threads.front(), QThread::currentThread());
    frame(QStringLiteral("card-came-in"));
}

TEST_F(CoverFlowRenderTest, ClicksOnTurnedCardsSelectAndConfirm) {
    showAlbums(20);
    const double card = cardModel().card();
    // Near the outer edge of the right neighbour, where only its turned face lies.
    const QPoint side = front(1)->mapToScene(QPointF(card * 0.85, card / 2)).toPoint();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, side);
    EXPECT_EQ(model->position(), 1);
    // Lets the move finish, so album 1 is the centre card for the second click.
    advance(1s);
    const QPoint centre = front(0)->mapToScene(QPointF(card / 2, card / 2)).toPoint();
    QTest::mouseMove(window.get(), centre + QPoint(20, 0));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
    // Clicking the card already at the centre confirms it rather than selecting again.
    EXPECT_TRUE(model->playback()->confirming());
}

} // namespace
