#pragma once

#include "platform/RunningApps.h"
#include "platform/ScriptHost.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The bridge to the Music app: whether it runs, and its scripts, which run on the script host's
// threads while the calling task waits, never on the main thread.
class MusicAppBridge {
public:
    static inline const QString musicBundleIdentifier = QStringLiteral("com.apple.Music");

    MusicAppBridge(ScriptHost& scripts, RunningApps& runningApps);

    [[nodiscard]] bool isMusicRunning() const;
    // The script's outcome. With force off and the Music app closed nothing runs; with force on
    // the Music app is started when needed. A failure is logged.
    QCoro::Task<ScriptOutcome<QString>> runGatedScript(QString source, bool force);
    // The script's text, or none, as runGatedScript runs it.
    QCoro::Task<std::optional<QString>> runAppleScript(QString source, bool force);
    // The library's track count, or none.
    QCoro::Task<std::optional<qint64>> countLibraryTracks(bool force);
    // A script that may start the Music app; its failure is the caller's to report.
    QCoro::Task<ScriptOutcome<QString>> runStartingMusic(QString source);
    // The raw data of a script's result; the Music app is never started, a failure not logged.
    QCoro::Task<ScriptOutcome<QByteArray>> runDataScript(QString source);

private:
    ScriptHost& m_scripts;
    RunningApps& m_runningApps;
};
