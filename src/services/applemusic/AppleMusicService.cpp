// The bridge to the Music app, and what the service answers at once.
#include "services/applemusic/AppleMusicService.h"

#include "base/Log.h"
#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/MusicAppScripts.h"

namespace {
AppLaunch launchFor(bool force) {
    return force ? AppLaunch::allowed : AppLaunch::never;
}
} // namespace

AppleMusicService::AppleMusicService(ScriptHost& scripts, RunningApps& runningApps,
                                     Scheduler& scheduler, AppPaths paths, Workspace& workspace,
                                     PlaybackOrderSource playbackOrder, QRandomGenerator& random)
    : m_scripts(scripts), m_runningApps(runningApps), m_scheduler(scheduler),
      m_paths(std::move(paths)), m_workspace(workspace), m_playbackOrder(std::move(playbackOrder)),
      m_random(random) {}

AppleMusicService::~AppleMusicService() = default;

// ---- The bridge ----

bool AppleMusicService::isMusicRunning() const {
    return m_runningApps.isRunning(musicBundleIdentifier);
}

QCoro::Task<ScriptOutcome<QString>> AppleMusicService::runGatedScript(QString source, bool force) {
    // Without force a closed Music app stays closed: nothing is even compiled.
    if (!force && !isMusicRunning())
        co_return ScriptOutcome<QString>::failure(
            {ScriptError::applicationNotRunning, QStringLiteral("Music isn't running.")});
    ScriptOutcome<QString> outcome = co_await m_scripts.runText(source, launchFor(force));
    if (!outcome.ok())
        qCWarning(lcAppleMusic, "AppleScript failed: %s",
                  qUtf8Printable(outcome.error().description()));
    co_return outcome;
}

QCoro::Task<std::optional<QString>> AppleMusicService::runAppleScript(QString source, bool force) {
    const ScriptOutcome<QString> outcome = co_await runGatedScript(std::move(source), force);
    if (!outcome.ok())
        co_return std::nullopt;
    co_return outcome.value();
}

QCoro::Task<std::optional<qint64>> AppleMusicService::countLibraryTracks(bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::countLibraryTracks(), force);
    if (!reply)
        co_return std::nullopt;
    co_return readReplyInteger(*reply);
}

// ---- Requirements answered at once ----

QCoro::Task<> AppleMusicService::ensureAuthorized() {
    co_return;
}

QCoro::Task<> AppleMusicService::prewarm() {
    co_return;
}

QCoro::Task<QHash<QString, QUrl>> AppleMusicService::loadCanvasURLs(Album, QStringList) {
    co_return QHash<QString, QUrl>{};
}
