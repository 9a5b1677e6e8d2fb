#pragma once

#include "platform/Workspace.h"

#include <QList>

// A workspace that records the URLs it was asked to open and the applications it was asked to
// activate instead of doing it; the test sets the frontmost application.
class RecordingWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return true;
    }
    std::optional<ApplicationHandle> frontmostApplication() override { return frontmost; }
    void activate(const ApplicationHandle& application) override {
        activations.append(application);
        frontmost = application;
    }

    QList<QUrl> openedUrls;
    std::optional<ApplicationHandle> frontmost;
    QList<ApplicationHandle> activations;
};
