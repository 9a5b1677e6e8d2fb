/*
 * Assembles a StatusItemController's collaborators from fakes for tray tests: the small structs
 * here record what the controller asks for, and StatusItemParts owns them together with the fakes
 * from FakeServiceSet, whose settings and services collaborators() also hands over. The artwork
 * cache and app folders live under a temporary directory that lasts as long as the parts.
 */
#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeActivationPolicy.h"
#include "fakes/FakeLoginItemBackend.h"
#include "fakes/FakeRunningApps.h"
#include "fakes/FakeServiceSet.h"
#include "fakes/FakeStatusItem.h"
#include "model/ArtworkCache.h"
#include "platform/AppPaths.h"
#include "shell/ApplicationHost.h"
#include "shell/LoginItemManager.h"
#include "shell/PanelController.h"
#include "shell/PreferencesPresenter.h"
#include "shell/StatusItemController.h"

#include <QTemporaryDir>

// A panel that only toggles its visibility.
struct TogglingPanel final : PanelController {
    // The panel needs no setup; its state is only the visible flag.
    void ensurePanel() override {}
    // Never fading, so a toggle always acts on `visible` at once.
    bool isFadingOut() const override { return false; }
    bool isPanelVisible() const override { return visible; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool visible = false;
};

// Counts how often the preferences were asked to show.
struct CountingPreferences final : PreferencesPresenter {
    void show() override { ++shown; }
    int shown = 0;
};

// Counts the About boxes and quits the tray menu asks for.
struct CountingApplication final : ApplicationHost {
    void applyAppearance() override {}
    void showAboutPanel() override { ++aboutShown; }
    void terminate() override { ++quitRequested; }
    // Always reports no visible windows.
    bool hasVisibleWindows() const override { return false; }
    // Warming up finishes at once.
    QCoro::Task<> warmUp() override { co_return; }
    int aboutShown = 0;
    int quitRequested = 0;
};

// Everything a StatusItemController needs, over fakes, with the artwork cache in a temporary
// folder. `collaborators()` hands them over.
class StatusItemParts : public FakeServiceSet {
public:
    // Members are built in declaration order, so `folder` exists before paths() reads it to build
    // `artwork`.
    StatusItemParts() : artwork(paths()) {}

    // Over `item`, or over another tray item the test brings.
    TrayParts collaborators(StatusItem* otherItem = nullptr) {
        // A tray item the test passes takes the place of `item`; everything else comes from these
        // members and the base class.
        return TrayParts{otherItem ? *otherItem : item,
                         loginItems,
                         settings,
                         services,
                         artwork,
                         runningApps,
                         scheduler,
                         application,
                         activation,
                         panel,
                         preferences};
    }

    // Must stay declared before `artwork`, which needs its path when constructed.
    QTemporaryDir folder;
    FakeStatusItem item;
    FakeLoginItemBackend loginBackend;
    // Built over `loginBackend`, so the backend must stay declared first.
    LoginItemManager loginItems{loginBackend};
    ArtworkCache artwork;
    FakeRunningApps runningApps;
    VirtualScheduler scheduler;
    CountingApplication application;
    FakeActivationPolicy activation;
    TogglingPanel panel;
    CountingPreferences preferences;

private:
    // Both folders lie under the temporary directory, so nothing the tests write reaches the
    // user's real folders.
    AppPaths paths() const {
        AppPaths p;
        p.applicationFolder = folder.path() + QStringLiteral("/Pendrel");
        p.configFolder = folder.path() + QStringLiteral("/config");
        return p;
    }
};
