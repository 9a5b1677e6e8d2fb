#pragma once

#include "platform/Workspace.h"

// The desktop through Qt; the frontmost application is the window the X11 window manager
// reports active (_NET_ACTIVE_WINDOW). Without an X11 connection there is no frontmost
// application and activating does nothing.
class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    std::optional<ApplicationHandle> frontmostApplication() override;
    void activate(const ApplicationHandle& application) override;
};
