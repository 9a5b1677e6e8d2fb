#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The Spotify desktop client on this computer, spoken to in the service's scripts: the
// implementation answers each script it knows in the script's own reply form.
class SpotifyDesktop {
public:
    virtual ~SpotifyDesktop() = default;

    // Whether the client runs.
    virtual QCoro::Task<bool> isRunning() = 0;
    // The text reply of a script; nothing when the client cannot answer it.
    virtual QCoro::Task<std::optional<QString>> runScript(QString source) = 0;
    // Whether a command script was carried out (starting the client).
    virtual QCoro::Task<bool> runCommand(QString source) = 0;
    // Hides the client's windows, where the desktop allows it.
    virtual void hide() = 0;
};
