#pragma once

#include "platform/ScriptOutcome.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

// Whether running a script may start the application it talks to.
enum class AppLaunch { allowed, never };

// Runs scripts that talk to other applications (AppleScript where it exists). Every run happens
// off the main thread; the awaiting task resumes on its own thread. A run that outlasts the
// host's time-out fails with ScriptError::timedOut. With AppLaunch::never a run whose target
// application is not running fails with ScriptError::applicationNotRunning instead of starting it.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // The script's result as text.
    virtual QCoro::Task<ScriptOutcome<QString>> runText(QString source, AppLaunch launch) = 0;
    // The script's result as raw bytes (artwork data).
    virtual QCoro::Task<ScriptOutcome<QByteArray>> runData(QString source, AppLaunch launch) = 0;
};
