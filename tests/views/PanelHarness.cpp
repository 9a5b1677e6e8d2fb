/*
 * Builds the whole panel stack for tests that drive the real panel window. The constructor makes
 * the service's album load return ten numbered albums and saves a snapshot of the same albums,
 * then creates the view model, publishes a solid 64×64 cover for each album, moves the pointer to
 * the primary screen's top-left corner and has the controller create the panel. Tests then call
 * prepareFirstShow and showPanel, which poll with qWaitFor until the window reaches each stage.
 * find, cards and centreFlip read the QML tree and the card model.
 */
#include "PanelHarness.h"

#include "PopupViews.h"
#include "model/ArtworkStore.h"
#include "popup/CoverFlowSlotModel.h"
#include "support/FrameWait.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

namespace {
constexpr int albumCount = 10;
// Only bounds a wait for a state that never comes: a loaded machine under the sanitizers was seen
// to take more than 10 s to draw the hidden panel.
constexpr int stateWait = 30000;
} // namespace

PanelHarness::PanelHarness()
    : PanelStack([](PanelStack& stack, QQmlEngine& qml, QQuickItem* parent) {
          QQmlComponent component(&qml, popupViewUrl());
          auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
              {{"viewModel", QVariant::fromValue(stack.model.get())},
               {"settings", QVariant::fromValue(&stack.settings)},
               {"registry", QVariant::fromValue(&stack.features)},
               {"clock", QVariant::fromValue(&stack.clock)}}));
          // EXPECT, because ASSERT can only return from a void function; on failure a null root is
          // returned unparented.
          EXPECT_TRUE(root) << component.errorString().toStdString();
          if (root)
              root->setParentItem(parent);
          return root;
      }) {
    const QList<Album> albums = numberedAlbums(albumCount);
    appleMusic->ops.loadAlbums.setResult(AlbumPage{albums, false});
    // The snapshot a launch finds.
    AlbumMetadataCache::Snapshot snapshot;
    snapshot.source = ShowOnOpenSource::recentlyPlayed;
    snapshot.albums = albums;
    snapshot.savedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    snapshot.service = MusicServiceKind::appleMusic;
    snapshots.save(snapshot);
    giveEveryAlbumSixTracks();
    createViewModel();
    for (int i = 0; i < albumCount; ++i) {
        QImage cover(64, 64, QImage::Format_RGB32);
        cover.fill(coverColor(i));
        model->artworkStore()->publish(Cover::encode(cover).value(), albums[i].id);
    }
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().topLeft());
    controller.ensurePanel();
}

QColor PanelHarness::coverColor(int album) {
    static const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    // Five colours repeat, so albums 2 and 7 both get blue.
    return colors[album % 5];
}

void PanelHarness::prepareFirstShow() {
    int changes = 0;
    // Goes, and the count with it, before `changes` does, also when the wait fails.
    QObject counter;
    // The window becomes visible to be drawn and then hidden again, so two visibility changes mark
    // the end of the first preparation.
    QObject::connect(panelWindow, &QWindow::visibleChanged, &counter, [&changes] { ++changes; });
    controller.prepareFirstShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes >= 2; }, stateWait)) << "drawn and hidden";
}

void PanelHarness::showPanel() {
    controller.show();
    // Waits until the window is exposed and fully opaque and all ten albums and their covers are
    // in the model.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return panelWindow->isExposed() && panelWindow->contentOpacity() == 1 &&
                   model->albums().size() == albumCount &&
                   model->artworkStore()->artwork().size() == albumCount;
        },
        stateWait));
    // The cards are drawn at rest.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !cards().property("animating").toBool(); }, stateWait));
    ASSERT_TRUE(waitForNextFrame(*panelWindow));
}

void PanelHarness::key(const QString& name) {
    // Sends the key through the X server with xdotool, so it reaches whichever window has focus. A
    // non-zero exit status fails the test.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", name}), 0);
}

QRect PanelHarness::frameOnScreen() const {
    return panelWindow->geometry();
}

namespace {
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
    // Searches depth first and returns the first item in pre-order whose name matches.
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}
} // namespace

QQuickItem* PanelHarness::find(const QString& objectName) const {
    return findItem(panelWindow->contentItem(), objectName);
}

CoverFlowSlotModel& PanelHarness::cards() const {
    auto* found = panelWindow->rootView()->findChild<CoverFlowSlotModel*>(QStringLiteral("cards"));
    // Q_ASSERT does nothing in release builds; there a missing model would be dereferenced.
    Q_ASSERT(found);
    return *found;
}

double PanelHarness::centreFlip() const {
    const int row = cards().rowOfSlot(0);
    // With no card at slot 0 the row is negative, and the flip reads as 0.
    return row < 0 ? 0 : cards().placement(row).flip;
}
