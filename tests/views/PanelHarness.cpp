#include "PanelHarness.h"

#include "PopupViews.h"
#include "model/ArtworkStore.h"
#include "popup/CoverFlowSlotModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

namespace {
constexpr int albumCount = 10;
} // namespace

PanelHarness::PanelHarness()
    : paths{folder.filePath("data"), folder.filePath("config")}, snapshots(paths),
      artworkCache(paths), sounds(features, soundPlayer),
      controller(
          [this](PopupPanelController& owner) {
              auto window = std::make_unique<PanelWindow>(
                  owner, workspace, scheduler, engine, [this](QQmlEngine& qml, QQuickItem* parent) {
                      QQmlComponent component(&qml, popupViewUrl());
                      auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
                          {{"viewModel", QVariant::fromValue(model.get())},
                           {"settings", QVariant::fromValue(&settings)},
                           {"registry", QVariant::fromValue(&features)},
                           {"clock", QVariant::fromValue(&clock)}}));
                      EXPECT_TRUE(root) << component.errorString().toStdString();
                      if (root)
                          root->setParentItem(parent);
                      return root;
                  });
              panelWindow = window.get();
              return window;
          },
          settings, features, scheduler) {
    QList<Album> albums;
    for (int i = 0; i < albumCount; ++i)
        albums.append(Album{.id = QStringLiteral("a%1").arg(i),
                            .title = QStringLiteral("Album %1").arg(i),
                            .artist = QStringLiteral("Artist %1").arg(i),
                            .groupingKey = QStringLiteral("g%1").arg(i),
                            .service = MusicServiceKind::appleMusic});
    appleMusic->ops.loadAlbums.setResult(AlbumPage{albums, false});
    // The snapshot a launch finds.
    AlbumMetadataCache::Snapshot snapshot;
    snapshot.source = ShowOnOpenSource::recentlyPlayed;
    snapshot.albums = albums;
    snapshot.savedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    snapshot.service = MusicServiceKind::appleMusic;
    snapshots.save(snapshot);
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
    for (int i = 0; i < albumCount; ++i) {
        QImage cover(64, 64, QImage::Format_RGB32);
        cover.fill(coverColor(i));
        model->artworkStore()->publish(Cover::encode(cover).value(), albums[i].id);
    }
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().topLeft());
    controller.ensurePanel();
}

PanelHarness::~PanelHarness() {
    model.reset();
    QTest::qWait(50);
}

QColor PanelHarness::coverColor(int album) {
    static const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    return colors[album % 5];
}

void PanelHarness::prepareFirstShow() {
    int changes = 0;
    const auto counting = QObject::connect(panelWindow, &QWindow::visibleChanged, panelWindow,
                                           [&changes] { ++changes; });
    controller.prepareFirstShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes >= 2; }, 10000)) << "drawn and hidden";
    QObject::disconnect(counting);
}

void PanelHarness::showPanel() {
    controller.show();
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return panelWindow->isExposed() && panelWindow->contentOpacity() == 1 &&
               model->albums().size() == albumCount &&
               model->artworkStore()->artwork().size() == albumCount;
    }));
    // The cards are drawn at rest.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cards().property("animating").toBool(); }));
    QTest::qWait(100);
}

void PanelHarness::key(const QString& name) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", name}), 0);
}

QRect PanelHarness::frameOnScreen() const {
    return panelWindow->geometry();
}

QRect PanelHarness::centredFrame(QSize size) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QRect(area.center().x() + 1 - size.width() / 2,
                 area.center().y() + 1 - size.height() / 2, size.width(), size.height());
}

namespace {
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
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
    Q_ASSERT(found);
    return *found;
}

double PanelHarness::centreFlip() const {
    const int row = cards().rowOfSlot(0);
    return row < 0 ? 0 : cards().placement(row).flip;
}
