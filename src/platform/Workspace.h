#pragma once

#include <QUrl>

// The desktop around the application.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens the URL in the user's browser; false when no handler took it.
    virtual bool openUrl(const QUrl& url) = 0;
};
