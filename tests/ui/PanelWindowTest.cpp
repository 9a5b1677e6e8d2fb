#include "popup/PanelWindow.h"
#include "base/QtScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "fakes/RecordingSoundPlayer.h"
#include "fakes/RecordingWorkspace.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "platform/AppPaths.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"
#include "support/XEventBarrier.h"

#include "PopupViews.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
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
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString screenshotPath(const QString& state) {
    QDir().mkpath(QStringLiteral("screenshots"));
    return QDir::current().filePath(QStringLiteral("screenshots/panel-%1.png").arg(state));
}

class PanelWindowTest : public ::testing::Test, protected FakeServiceSet {
protected:
    PanelWindowTest()
        : paths{folder.filePath("data"), folder.filePath("config")}, snapshots(paths),
          artworkCache(paths), sounds(features, soundPlayer),
          controller(
              [this](PopupPanelController& owner) {
                  auto window = std::make_unique<PanelWindow>(owner, workspace, scheduler, engine,
                                                              makeRootView());
                  panelWindow = window.get();
                  return window;
              },
              settings, features, scheduler) {
        QList<Album> albums;
        for (int i = 0; i < 10; ++i)
            albums.append(Album{.id = QStringLiteral("a%1").arg(i),
                                .title = QStringLiteral("Album %1").arg(i),
                                .artist = QStringLiteral("Artist"),
                                .groupingKey = QStringLiteral("g%1").arg(i),
                                .service = MusicServiceKind::appleMusic});
        appleMusic->ops.loadAlbums.setResult(AlbumPage{albums, false});
        QList<AlbumTrack> tracks(6);
        for (int i = 0; i < tracks.size(); ++i) {
            tracks[i].id = QStringLiteral("t%1").arg(i);
            tracks[i].title = QStringLiteral("Track %1").arg(i + 1);
            tracks[i].trackNumber = i + 1;
            tracks[i].durationSeconds = 200 + i;
        }
        appleMusic->ops.forceLoadTracks.setResult(tracks);
        appleMusic->ops.loadTracks.setResult(tracks);
        model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache,
                                                 controller, sounds, scheduler);
        controller.attachViewModel(*model);
        installPopupViews(engine, *model->artworkStore());
        controller.ensurePanel();
    }
    ~PanelWindowTest() override {
        model.reset();
        // What the view model's end posted runs while the panel is still there.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PanelWindow::RootViewFactory makeRootView() {
        return [this](QQmlEngine& qml, QQuickItem* parent) {
            QQmlComponent component(&qml);
            component.setData(rootViewQml,
                              QUrl(QStringLiteral("qrc:/murrelow/tests/RootView.qml")));
            QObject* object = component.beginCreate(qml.rootContext());
            EXPECT_TRUE(object) << component.errorString().toStdString();
            auto* item = qobject_cast<QQuickItem*>(object);
            item->setParentItem(parent);
            item->setProperty("viewModel", QVariant::fromValue<QObject*>(model.get()));
            component.completeCreate();
            return item;
        };
    }

    // Shows the panel and waits until it has the keyboard and has faded in.
    void showPanel() {
        controller.show();
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return panelWindow->isExposed() && panelWindow->isActive() &&
                   panelWindow->contentOpacity() == 1 && model->albums().size() == 10;
        }));
    }
    QImage screenshot(const QString& state) {
        QImage image = panelWindow->grabWindow();
        image.save(screenshotPath(state));
        return image;
    }
    void key(const QString& name) { ASSERT_TRUE(xdotool({"key", "--delay", "40", name})); }
    QRect expectedFrame(QSize size) const {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return QRect(area.center().x() + 1 - size.width() / 2,
                     area.center().y() + 1 - size.height() / 2, size.width(), size.height());
    }

    QTemporaryDir folder;
    AppPaths paths;
    AlbumMetadataCache snapshots;
    ArtworkCache artworkCache;
    FeatureRegistry features;
    RecordingSoundPlayer soundPlayer;
    InterfaceSounds sounds;
    RecordingWorkspace workspace;
    QtScheduler scheduler;
    QQmlEngine engine;
    PopupPanelController controller;
    std::unique_ptr<PopupViewModel> model;
    PanelWindow* panelWindow = nullptr;
};

TEST_F(PanelWindowTest, ShowsCentredWithTheGlassAndTheRootView) {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    showPanel();
    EXPECT_EQ(panelWindow->geometry(), expectedFrame({530, 240}));
    EXPECT_TRUE(panelWindow->flags().testFlags(Qt::Tool | Qt::FramelessWindowHint |
                                               Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panelWindow->format().hasAlpha());

    const QImage image = screenshot("shown");
    ASSERT_EQ(image.size(), QSize(530, 240) * panelWindow->devicePixelRatio());
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "outside the rounded corner";
    const QRgb glass = image.pixel(60, 120);
    EXPECT_GT(qAlpha(glass), 60);
    EXPECT_LT(qAlpha(glass), 160) << "the glass is translucent";
    EXPECT_GT(qGray(image.pixel(0, 120)), qGray(glass)) << "a light stroke at the edge";
    EXPECT_EQ(image.pixelColor(265, 120), QColor("#ff7f2a")) << "the root view draws inside";
}

TEST_F(PanelWindowTest, KeysReachTheViewModel) {
    showPanel();
    key("Right");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->position() == 1; }));
    key("Right");
    key("Left");
    key("Left");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->position() == 0; }));

    key("shift");
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return model->trackList()->state() && model->trackList()->state()->tracks.size() == 6 &&
               panelWindow->geometry().size() == QSize(605, 535);
    }));
    EXPECT_EQ(panelWindow->geometry(), expectedFrame({605, 535}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return panelWindow->contentOpacity() == 1; }));
    const QImage open = screenshot("tracklist");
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
        return panelWindow->geometry() == expectedFrame({530, 240});
    }));
    // The whole key, its release too, has been handled: the panel stays.
    ASSERT_TRUE(handleQueuedXEvents());
    EXPECT_TRUE(panelWindow->isVisible());
    EXPECT_FALSE(controller.isFadingOut());
    screenshot("after-escape");
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !panelWindow->isVisible(); }));
    EXPECT_EQ(panelWindow->contentOpacity(), 1);
}

TEST_F(PanelWindowTest, TheWheelMovesTheCoverFlowOnlyWithoutTheTrackList) {
    showPanel();
    const QPoint centre = panelWindow->geometry().center();
    ASSERT_TRUE(xdotool(
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "5"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->position() == 1; }));
    key("shift");
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->trackList()->state().has_value(); }));
    ASSERT_TRUE(xdotool({"click", "--repeat", "3", "--delay", "200", "5"}));
    ASSERT_TRUE(handleQueuedXEvents());
    EXPECT_EQ(model->position(), 1);
}

} // namespace
