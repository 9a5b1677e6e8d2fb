/*
 * Gates and runs the Music app's scripts: a running check by the app's bundle identifier, and
 * wrappers over the script host that differ in whether they may start the app, whether a failure
 * is logged, and whether the reply comes back as an outcome, optional text or a count.
 */
#include "services/applemusic/MusicAppBridge.h"

#include "base/Log.h"
#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/MusicAppScripts.h"

namespace {
// Maps force to the host's launch policy: only a forced call may start the Music app.
AppLaunch launchFor(bool force) {
    return force ? AppLaunch::allowed : AppLaunch::never;
}
} // namespace

MusicAppBridge::MusicAppBridge(ScriptHost& scripts, RunningApps& runningApps)
    : m_scripts(scripts), m_runningApps(runningApps) {}

bool MusicAppBridge::isMusicRunning() const {
    return m_runningApps.isRunning(musicBundleIdentifier);
}

QCoro::Task<ScriptOutcome<QString>> MusicAppBridge::runGatedScript(QString source, bool force) {
    // Without force a closed Music app stays closed: nothing is even compiled.
    if (!force && !isMusicRunning())
        co_return ScriptOutcome<QString>::failure(
            {ScriptError::applicationNotRunning, QStringLiteral("Music isn't running.")});
    // Reached with force on or the app running; with force on the host may launch the app.
    ScriptOutcome<QString> outcome = co_await m_scripts.runText(source, launchFor(force));
    if (!outcome.ok())
        qCWarning(lcAppleMusic, "AppleScript failed: %s",
                  qUtf8Printable(outcome.error().description()));
    co_return outcome;
}

QCoro::Task<std::optional<QString>> MusicAppBridge::runAppleScript(QString source, bool force) {
    const ScriptOutcome<QString> outcome = co_await runGatedScript(std::move(source), force);
    if (!outcome.ok())
        co_return std::nullopt;
    co_return outcome.value();
}

QCoro::Task<std::optional<qint64>> MusicAppBridge::countLibraryTracks(bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::countLibraryTracks(), force);
    if (!reply)
        co_return std::nullopt;
    co_return readReplyInteger(*reply);
}

QCoro::Task<ScriptOutcome<QString>> MusicAppBridge::runStartingMusic(QString source) {
    // Not gated and not logged: the host's task is handed back as it is.
    return m_scripts.runText(std::move(source), AppLaunch::allowed);
}

QCoro::Task<ScriptOutcome<QByteArray>> MusicAppBridge::runDataScript(QString source) {
    return m_scripts.runData(std::move(source), AppLaunch::never);
}
