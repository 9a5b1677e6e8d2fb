#pragma once

#include "platform/ApplicationHandle.h"

#include <QUrl>
#include <optional>

// The desktop around the application. Main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens the URL in the user's browser; false when no handler took it.
    virtual bool openUrl(const QUrl& url) = 0;
    // The application in front of the others, or none.
    virtual std::optional<ApplicationHandle> frontmostApplication() = 0;
    // Brings the application to the front, even while another one is active.
    virtual void activate(const ApplicationHandle& application) = 0;
};
