#pragma once

#include "platform/Workspace.h"

#include <QList>

// A workspace that records the URLs it was asked to open instead of opening them.
class RecordingWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return true;
    }
    QList<QUrl> openedUrls;
};
