#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeLoginItemBackend.h"
#include "fakes/FakeRunningApps.h"
#include "fakes/FakeServiceSet.h"
#include "fakes/FakeStatusItem.h"
#include "model/ArtworkCache.h"
#include "platform/AppPaths.h"
#include "shell/LoginItemManager.h"
#include "shell/StatusItemController.h"

#include <QTemporaryDir>

// Everything a StatusItemController needs, over fakes, with the artwork cache in a temporary
// folder. `collaborators()` hands them over; the panel and settings window are the test's.
class StatusItemParts : public FakeServiceSet {
public:
    StatusItemParts() : artwork(paths()) {}

    // Over `item`, or over another tray item the test brings.
    StatusItemCollaborators collaborators(StatusItem* otherItem = nullptr) {
        return StatusItemCollaborators{otherItem ? *otherItem : item,
                                       loginItems,
                                       settings,
                                       services,
                                       artwork,
                                       runningApps,
                                       scheduler,
                                       {},
                                       {},
                                       nullptr,
                                       nullptr};
    }

    QTemporaryDir folder;
    FakeStatusItem item;
    FakeLoginItemBackend loginBackend;
    LoginItemManager loginItems{loginBackend};
    ArtworkCache artwork;
    FakeRunningApps runningApps;
    VirtualScheduler scheduler;

private:
    AppPaths paths() const {
        AppPaths p;
        p.applicationFolder = folder.path() + QStringLiteral("/Pendrel");
        p.configFolder = folder.path() + QStringLiteral("/config");
        return p;
    }
};
