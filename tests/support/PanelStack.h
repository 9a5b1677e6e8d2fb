#pragma once

#include "base/QtScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "fakes/RecordingSoundPlayer.h"
#include "fakes/RecordingWorkspace.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "platform/AppPaths.h"
#include "platform/NetworkHttpClient.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelWindow.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The panel as the program builds it, over fake services, in real time: the controller makes its
// window with the root view a test gives, and the view model comes when the test has set up what
// it reads at creation (albums, snapshots).
class PanelStack : public FakeServiceSet {
public:
    using RootView = std::function<QQuickItem*(PanelStack&, QQmlEngine&, QQuickItem* parent)>;

    explicit PanelStack(RootView rootView);
    ~PanelStack();

    // Albums a0, a1, ... of the Music app: "Album 0" by "Artist 0", and so on.
    static QList<Album> numberedAlbums(int count);
    // Every album has the same six tracks, Track 1 ... Track 6.
    void giveEveryAlbumSixTracks();
    // Creates the view model and attaches it to the panel and the popup's views.
    void createViewModel();
    // Where a panel of this size stands: centred on the primary screen's available area.
    static QRect centredFrame(QSize size);

    QTemporaryDir folder;
    AppPaths paths;
    AlbumMetadataCache snapshots;
    ArtworkCache artworkCache;
    FeatureRegistry features;
    RecordingSoundPlayer soundPlayer;
    InterfaceSounds sounds;
    NetworkHttpClient http;
    RecordingWorkspace workspace;
    QtScheduler scheduler;
    QQmlEngine engine;
    AnimationClock clock{scheduler};
    PopupPanelController controller;
    std::unique_ptr<PopupViewModel> model;
    PanelWindow* panelWindow = nullptr;
};
