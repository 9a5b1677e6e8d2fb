/*
 * Builds the panel controller over a fake surface, with a factory that keeps a pointer to the
 * surface it hands over so surface() can return it. createPanel stores ten albums, builds the view
 * model with the controller as its panel, waits for the snapshot read, fixes the mouse position,
 * then attaches the model and ensures the panel. Destruction advances virtual time before it drops
 * the model.
 */
#include "PanelFixture.h"

using namespace std::chrono_literals;

PanelFixture::PanelFixture()
    : controller(
          [this](PopupPanelController&) {
              // The controller takes ownership of the surface; m_surface does not own it.
              auto surface = std::make_unique<FakePanelSurface>(scheduler);
              m_surface = surface.get();
              return surface;
          },
          settings, features, scheduler) {}

PanelFixture::~PanelFixture() {
    // The view model holds the controller as its panel: it goes first.
    scheduler.advance(1min);
    model.reset();
}

void PanelFixture::createPanel() {
    // The snapshot is stored before the model is built so that the model reads it.
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 10));
    model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache,
                                             controller, sounds, http, scheduler);
    waitForSnapshotRead();
    // A fixed mouse position at (5, 5) stands in for the real cursor.
    model->trackList()->setMouseLocator([] { return QPointF(5, 5); });
    controller.attachViewModel(*model);
    controller.ensurePanel();
}

void PanelFixture::openTrackList(int count) {
    QList<AlbumTrack> tracks(count);
    for (int i = 0; i < count; ++i)
        tracks[i].id = QStringLiteral("t%1").arg(i);
    appleMusic().ops.forceLoadTracks.setResult(tracks);
    model->trackList()->openTrackList();
    // 400ms of virtual time lets the tracklist open; the asserts stop the test unless all `count`
    // tracks show.
    scheduler.advance(400ms);
    ASSERT_TRUE(model->trackList()->state());
    ASSERT_EQ(model->trackList()->state()->tracks.size(), count);
}
