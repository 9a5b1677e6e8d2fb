#pragma once

#include "platform/Workspace.h"

class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
};
