/*
 * Runs no scripts: both run calls complete at once with the scriptingUnavailable error, whose
 * isApplicationUnavailable() is true, whatever the source or launch setting.
 */
#include "platform/LinuxScriptHost.h"

ScriptError LinuxScriptHost::unavailableError() {
    return {ScriptError::scriptingUnavailable,
            QStringLiteral("AppleScript is not available on this system.")};
}

QCoro::Task<ScriptOutcome<QString>> LinuxScriptHost::runText(QString, AppLaunch) {
    co_return ScriptOutcome<QString>::failure(unavailableError());
}

QCoro::Task<ScriptOutcome<QByteArray>> LinuxScriptHost::runData(QString, AppLaunch) {
    co_return ScriptOutcome<QByteArray>::failure(unavailableError());
}
