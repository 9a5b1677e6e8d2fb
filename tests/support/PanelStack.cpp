/*
 * Builds the panel's object graph for tests. The constructor points the caches at data and config
 * folders inside a temporary folder and gives the controller a factory that makes a PanelWindow
 * whose root item comes from the test's RootView; the factory records that window in panelWindow.
 * The view model comes later from createViewModel, which attaches it to the controller and
 * installs the popup views over its artwork store. The destructor drops the model first, then
 * flushes posted events and deferred deletions.
 */
#include "support/PanelStack.h"

#include "PopupViews.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

PanelStack::PanelStack(RootView rootView)
    : paths{folder.filePath("data"), folder.filePath("config")}, snapshots(paths),
      artworkCache(paths), sounds(features, soundPlayer),
      controller(
          [this, rootView = std::move(rootView)](PopupPanelController& owner) {
              auto window = std::make_unique<PanelWindow>(
                  owner, workspace, scheduler, engine,
                  [this, rootView](QQmlEngine& qml, QQuickItem* parent) {
                      return rootView(*this, qml, parent);
                  });
              // A raw pointer only; ownership passes to the controller with the returned
              // unique_ptr.
              panelWindow = window.get();
              return window;
          },
          settings, features, scheduler) {}

PanelStack::~PanelStack() {
    // The model goes before the other members so that it ends while the controller and caches it
    // was built with still exist.
    model.reset();
    // What the view model's end posted runs while the panel is still there.
    QCoreApplication::sendPostedEvents();
    // sendPostedEvents without an event type does not deliver deferred deletes, so they are
    // flushed explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<Album> PanelStack::numberedAlbums(int count) {
    QList<Album> albums;
    for (int i = 0; i < count; ++i)
        albums.append(Album{.id = QStringLiteral("a%1").arg(i),
                            .title = QStringLiteral("Album %1").arg(i),
                            .artist = QStringLiteral("Artist %1").arg(i),
                            .groupingKey = QStringLiteral("g%1").arg(i),
                            .service = MusicServiceKind::appleMusic});
    return albums;
}

void PanelStack::giveEveryAlbumSixTracks() {
    // Tracks t0 to t5, numbered 1 to 6, lasting 200 to 205 seconds.
    QList<AlbumTrack> tracks(6);
    for (int i = 0; i < tracks.size(); ++i) {
        tracks[i].id = QStringLiteral("t%1").arg(i);
        tracks[i].title = QStringLiteral("Track %1").arg(i + 1);
        tracks[i].trackNumber = i + 1;
        tracks[i].durationSeconds = 200 + i;
    }
    // The forced and the normal load return the same list.
    appleMusic->ops.forceLoadTracks.setResult(tracks);
    appleMusic->ops.loadTracks.setResult(tracks);
}

void PanelStack::createViewModel() {
    model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache,
                                             controller, sounds, http, scheduler);
    controller.attachViewModel(*model);
    installPopupViews(engine, *model->artworkStore());
}

QRect PanelStack::centredFrame(QSize size) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center rounds down for an even width, hence the +1: an area from 0 to 1919 has its
    // centre at 959, so a 400-wide frame starts at 960 - 200 = 760 and leaves 760 px on each side.
    return QRect(area.center().x() + 1 - size.width() / 2,
                 area.center().y() + 1 - size.height() / 2, size.width(), size.height());
}
