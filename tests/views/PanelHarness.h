#pragma once

#include "base/QtScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "fakes/RecordingSoundPlayer.h"
#include "fakes/RecordingWorkspace.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "platform/AppPaths.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelWindow.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class CoverFlowSlotModel;

// The real panel with the popup's real views over fake services, on the X server and in real
// time, as the program builds it: a window on the screen, driven by keys (xdotool).
class PanelHarness : public ::testing::Test, protected FakeServiceSet {
protected:
    PanelHarness();
    ~PanelHarness() override;

    // Ten albums a0 ... a9 with a solid cover each (coverColor), six tracks each.
    static QColor coverColor(int album);
    // What the program does a moment after launch: readies the first show and waits until the
    // panel has been drawn hidden.
    void prepareFirstShow();
    // Shows the panel and waits until it has faded in over the albums and their covers.
    void showPanel();
    void key(const QString& name);
    // The panel's frame on the screen.
    QRect frameOnScreen() const;
    // Where a panel of this size stands: centred on the primary screen's available area.
    static QRect centredFrame(QSize size);
    QQuickItem* find(const QString& objectName) const;
    CoverFlowSlotModel& cards() const;
    // How far the centre card has turned towards its back, 0 to 1.
    double centreFlip() const;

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
    AnimationClock clock{scheduler};
    PopupPanelController controller;
    std::unique_ptr<PopupViewModel> model;
    PanelWindow* panelWindow = nullptr;
};
