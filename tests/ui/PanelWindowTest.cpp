#include "popup/PanelWindow.h"
#include "support/PanelStack.h"
#include "support/XEventBarrier.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Stands in for the popup's views: a card in the middle, blue while the tracklist is open.
const char rootViewQml[] = R"(
import QtQuick
Item {
    id: root
    property QtObject viewModel
    anchors.fill: parent
    Rectangle {
        objectName: "card"
        width: 120
        height: 120
        anchors.centerIn: parent
        color: root.viewModel && root.viewModel.trackList.isOpen ? "#2a7fff" : "#ff7f2a"
    }
}
)";

bool xdotool(const QStringList& arguments) {
    // True only when the process started and exited with status 0. QProcess::execute returns a
    // negative value when the process could not start or crashed.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString screenshotPath(const QString& state) {
    // mkpath is relative to the current directory and also succeeds when the folder already
    // exists.
    QDir().mkpath(QStringLiteral("screenshots"));
    return QDir::current().filePath(QStringLiteral("screenshots/panel-%1.png").arg(state));
}

class PanelWindowTest : public ::testing::Test, protected PanelStack {
protected:
    // Albums and tracks are set up before the view model is created, and the panel is ensured
    // last. showPanel then waits for all ten albums to arrive.
    PanelWindowTest() : PanelStack(standInRootView) {
        appleMusic->ops.loadAlbums.setResult(AlbumPage{numberedAlbums(10), false});
        giveEveryAlbumSixTracks();
        createViewModel();
        controller.ensurePanel();
    }

    static QQuickItem* standInRootView(PanelStack& stack, QQmlEngine& qml, QQuickItem* parent) {
        QQmlComponent component(&qml);
        component.setData(rootViewQml, QUrl(QStringLiteral("qrc:/murrelow/tests/RootView.qml")));
        // The parent and the view model are set between beginCreate and completeCreate, so both
        // are in place before the component finishes creating.
        QObject* object = component.beginCreate(qml.rootContext());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object);
        item->setParentItem(parent);
        item->setProperty("viewModel", QVariant::fromValue<QObject*>(stack.model.get()));
        component.completeCreate();
        return item;
    }

    // Shows the panel and waits until it has the keyboard and has faded in.
    void showPanel() {
        controller.show();
        ASSERT_TRUE(QTest::qWaitFor([this] {
            // A contentOpacity of exactly 1 means the fade-in has ended.
            return panelWindow->isExposed() && panelWindow->isActive() &&
                   panelWindow->contentOpacity() == 1 && model->albums().size() == 10;
        }));
    }
    QImage screenshot(const QString& state) {
        QImage image = panelWindow->grabWindow();
        image.save(screenshotPath(state));
        return image;
    }
    // xdotool returns once it has sent the keys, 40 ms apart, not once the panel has handled them,
    // so callers wait on the model after each key.
    void key(const QString& name) { ASSERT_TRUE(xdotool({"key", "--delay", "40", name})); }
};

TEST_F(PanelWindowTest, ShowsCentredWithTheGlassAndTheRootView) {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    showPanel();
    // 530×240 is the expected frame without the tracklist, and 605×535 is the expected frame with
    // it.
    EXPECT_EQ(panelWindow->geometry(), centredFrame({530, 240}));
    EXPECT_TRUE(panelWindow->flags().testFlags(Qt::Tool | Qt::FramelessWindowHint |
                                               Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panelWindow->format().hasAlpha());

    const QImage image = screenshot("shown");
    // The grab is in device pixels, so the expected size scales with the ratio. The sampled points
    // assume ratio 1: 265,120 is the centre.
    ASSERT_EQ(image.size(), QSize(530, 240) * panelWindow->devicePixelRatio());
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "outside the rounded corner";
    const QRgb glass = image.pixel(60, 120);
    EXPECT_GT(qAlpha(glass), 60);
    EXPECT_LT(qAlpha(glass), 160) << "the glass is translucent";
    // x 0 lies on the edge stroke and is compared with the glass at x 60 on the same row.
    EXPECT_GT(qGray(image.pixel(0, 120)), qGray(glass)) << "a light stroke at the edge";
    EXPECT_EQ(image.pixelColor(265, 120), QColor("#ff7f2a")) << "the root view draws inside";
}

TEST_F(PanelWindowTest, KeysReachTheViewModel) {
    showPanel();
    key("Right");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->position() == 1; }));
    key("Right");
    // After the first Right reaches 1, the Right, Left, Left that follow net to −1 and bring the
    // position back to 0.
    key("Left");
    key("Left");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->position() == 0; }));

    // The shift key is expected to open the tracklist. The wait also covers the six tracks loading
    // and the window growing.
    key("shift");
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return model->trackList()->state() && model->trackList()->state()->tracks.size() == 6 &&
               panelWindow->geometry().size() == QSize(605, 535);
    }));
    EXPECT_EQ(panelWindow->geometry(), centredFrame({605, 535}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return panelWindow->contentOpacity() == 1; }));
    const QImage open = screenshot("tracklist");
    // 302,267 is the middle of the 605×535 window, where the card sits.
    EXPECT_EQ(open.pixelColor(302, 267), QColor("#2a7fff"));
    EXPECT_EQ(qAlpha(open.pixel(20, 267)), 0) << "no glass behind the turned card";

    const qint64 selected = model->trackList()->state()->selectedIndex;
    key("Down");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->trackList()->state()->selectedIndex == (selected + 1) % 6; }));
    key("Up");
    key("Up");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->trackList()->state()->selectedIndex == (selected + 5) % 6; }));

    key("shift");
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return !model->trackList()->state() && panelWindow->geometry().size() == QSize(530, 240);
    }));
    // With position 0, Return plays the first album, a0, and playing hides the panel.
    key("Return");
    ASSERT_TRUE(QTest::qWaitFor([this] { return appleMusic->ops.playAlbum.callCount() == 1; }));
    EXPECT_EQ(std::get<0>(appleMusic->ops.playAlbum.lastCall()).id, "a0");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !panelWindow->isVisible(); }));
}

TEST_F(PanelWindowTest, EscapeClosesTheTrackListThenHidesThePanel) {
    showPanel();
    key("shift");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->trackList()->state().has_value(); }));
    key("Escape");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model->trackList()->state(); }));
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return panelWindow->geometry() == centredFrame({530, 240});
    }));
    // The whole key, its release too, has been handled: the panel stays.
    ASSERT_TRUE(handleQueuedXEvents());
    EXPECT_TRUE(panelWindow->isVisible());
    EXPECT_FALSE(controller.isFadingOut());
    screenshot("after-escape");
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !panelWindow->isVisible(); }));
    // Hiding by Escape leaves the opacity at 1.
    EXPECT_EQ(panelWindow->contentOpacity(), 1);
}

TEST_F(PanelWindowTest, TheWheelMovesTheCoverFlowOnlyWithoutTheTrackList) {
    showPanel();
    const QPoint centre = panelWindow->geometry().center();
    // Button 5 is one wheel step, which is expected to move position from 0 to 1.
    ASSERT_TRUE(xdotool(
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "5"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->position() == 1; }));
    key("shift");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->trackList()->state().has_value(); }));
    // Three more steps arrive while the tracklist is open. handleQueuedXEvents makes sure all of
    // them were handled before the test checks that position stayed 1.
    ASSERT_TRUE(xdotool({"click", "--repeat", "3", "--delay", "200", "5"}));
    ASSERT_TRUE(handleQueuedXEvents());
    EXPECT_EQ(model->position(), 1);
}

} // namespace
