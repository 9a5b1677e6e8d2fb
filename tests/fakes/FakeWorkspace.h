#pragma once

#include "platform/Workspace.h"

#include <QList>

// A workspace whose frontmost application the test sets; records what it is asked to do.
class FakeWorkspace final : public Workspace {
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

    std::optional<ApplicationHandle> frontmost;
    QList<QUrl> openedUrls;
    QList<ApplicationHandle> activations;
};
