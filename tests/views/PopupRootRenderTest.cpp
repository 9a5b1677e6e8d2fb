// The popup's root view as drawn: where the cover flow stands in each window mode, and the
// loading indicator while no album has arrived.
#include "PopupViewHarness.h"
#include "popup/CoverFlowSlotModel.h"
#include "popup/PanelGeometry.h"

#include <QTest>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

class PopupRootRenderTest : public PopupViewHarness {};

TEST_F(PopupRootRenderTest, TheCoverFlowStandsInsideTheMarginsOfTheWindowMode) {
    // One window mode with its expected flow margins in points and the card size it leads to.
    struct Case {
        WindowMode mode;
        double horizontal;
        double vertical;
        double card;
    };
    // Each mode keeps different margins and card sizes: windowless 90 by 62 with a 164.8-point
    // card, window 28 by 12 with a 172.8-point card.
    const Case cases[] = {
        {WindowMode::windowless, 90, 62, 164.8},
        {WindowMode::window, 28, 12, 172.8},
    };
    showAlbums(3);
    QQuickItem* flow = find(QStringLiteral("coverFlow"));
    ASSERT_TRUE(flow);
    for (const Case& c : cases) {
        // Failures are labelled with the mode's number.
        SCOPED_TRACE(int(c.mode));
        // The margins follow the setting at once, in a window of the size the panel takes.
        settings.setWindowMode(c.mode);
        const QSize size = PanelGeometry::panelSize(settings.viewSize(), c.mode).toSize();
        window->resize(size);
        // Measuring waits until the root item has taken the new window size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->size() == QSizeF(size); }));
        advance(0ms);
        // The expected rectangle leaves the same margin on both sides, so its width is the
        // window's less twice the horizontal margin.
        const QRectF placed = flow->mapRectToScene(QRectF(0, 0, flow->width(), flow->height()));
        EXPECT_EQ(placed, QRectF(c.horizontal, c.vertical, size.width() - 2 * c.horizontal,
                                 size.height() - 2 * c.vertical))
            << placed.x() << ", " << placed.y() << ", " << placed.width() << " x "
            << placed.height();
        EXPECT_DOUBLE_EQ(cardModel().card(), c.card);
        frame(QStringLiteral("margins-%1").arg(int(c.mode)));
    }
}

TEST_F(PopupRootRenderTest, TheLoadingIndicatorLightsItsBarsInStepsOfTheClock) {
    // Holding the album load keeps any album from arriving, so the indicator stays shown.
    appleMusic().ops.loadAlbums.hold();
    create();
    model->prepareForShow();
    showView();
    QQuickItem* indicator = find(QStringLiteral("loadingIndicator"));
    ASSERT_TRUE(indicator);
    ASSERT_TRUE(indicator->isVisible());
    // Bars are told apart from other children by their 4 x 30 size.
    QList<QQuickItem*> bars;
    for (QQuickItem* item : indicator->childItems())
        if (item->width() == 4 && item->height() == 30)
            bars << item;
    ASSERT_EQ(bars.size(), 9);
    // Sorted left to right, so index 4 is the centre bar.
    std::sort(bars.begin(), bars.end(),
              [](const QQuickItem* a, const QQuickItem* b) { return a->x() < b->x(); });
    const auto opacities = [&] {
        QList<double> result;
        for (const QQuickItem* bar : bars)
            result << bar->opacity();
        return result;
    };
    const auto expectOpacities = [&](const QList<double>& expected) {
        const QList<double> actual = opacities();
        for (int bar = 0; bar < 9; ++bar)
            EXPECT_NEAR(actual[bar], expected[bar], 1e-9) << "bar " << bar;
    };

    // One step every 0.435 s: 1, 3, 5, 7 and 9 lit bars, fading by 0.18 from the centre.
    const QList<double> one{0, 0, 0, 0, 1, 0, 0, 0, 0};
    // The fifth step falls back to one lit bar, so the pattern repeats every five steps.
    const QList<double> steps[] = {
        {0, 0, 0, 0.82, 1, 0.82, 0, 0, 0},
        {0, 0, 0.64, 0.82, 1, 0.82, 0.64, 0, 0},
        {0, 0.46, 0.64, 0.82, 1, 0.82, 0.64, 0.46, 0},
        {0.28, 0.46, 0.64, 0.82, 1, 0.82, 0.64, 0.46, 0.28},
        one,
    };
    expectOpacities(one);
    for (const QList<double>& step : steps) {
        // 434 ms and then 1 ms more pins the step to the 435 ms mark: the pattern must not change
        // before it and must change at it.
        advance(434ms);
        const QList<double> before = opacities();
        advance(1ms);
        const QList<double> after = opacities();
        EXPECT_NE(before, after) << "a step at 435 ms, not before";
        expectOpacities(step);
        // Only the fourth step lights all nine bars.
        if (step.first() > 0) {
            // All nine lit: each bar is drawn as bright as its opacity over the black window.
            const QImage image = frame(QStringLiteral("loading-nine-bars"));
            for (int bar = 0; bar < 9; ++bar) {
                // (2, 15) is the middle of a 4 x 30 bar.
                const QPoint middle = bars[bar]->mapToScene(QPointF(2, 15)).toPoint();
                EXPECT_NEAR(image.pixelColor(middle).valueF(), step[bar], 0.05) << "bar " << bar;
            }
        }
    }
}

} // namespace
