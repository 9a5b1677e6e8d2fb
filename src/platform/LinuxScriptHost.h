#pragma once

#include "platform/ScriptHost.h"

// There is no AppleScript on Linux: every run fails at once with a clear error.
class LinuxScriptHost final : public ScriptHost {
public:
    QCoro::Task<ScriptOutcome<QString>> runText(QString source, AppLaunch launch) override;
    QCoro::Task<ScriptOutcome<QByteArray>> runData(QString source, AppLaunch launch) override;

    static ScriptError unavailableError();
};
