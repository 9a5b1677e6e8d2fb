#pragma once

#include "base/Scheduler.h"
#include "platform/RunningApps.h"
#include "platform/ScriptHost.h"

#include <QByteArray>
#include <QList>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

// The Music app for tests: an in-memory library that answers the service's scripts (recognised
// by their fixed text and the values inserted into it), records every script it receives, and
// can fail given tracks, time out, quit part-way or hold scripts until the test releases them.
// Answers are computed on a worker thread, as a real script host would run them.
class FakeMusicApp final : public ScriptHost, public RunningApps {
public:
    struct Track {
        QString name{};
        QString album{};
        QString artist{};
        QString albumArtist{};
        QString persistentID{};
        qint64 databaseID = 0;
        qint64 playedSeconds = 0; // 0: never played
        qint64 trackNumber = 0;
        qint64 discNumber = 0;
        QString durationText = QStringLiteral("180.5");
        bool loved = false;
        QByteArray artwork{};
    };
    struct Playlist {
        QString name{};
        QString persistentID{};
        QStringList trackIDs{};   // persistent IDs of library tracks, in playlist order
        QList<Track> ownTracks{}; // tracks that are in this playlist but not in the library
    };
    enum class PlayerState { stopped, playing, paused };
    // What goes wrong inside the play script.
    enum class PlayFault { none, playlistCannotBeEmptied, playFails };

    explicit FakeMusicApp(Scheduler& scheduler);
    ~FakeMusicApp() override;

    // ScriptHost
    QCoro::Task<ScriptOutcome<QString>> runText(QString source, AppLaunch launch) override;
    QCoro::Task<ScriptOutcome<QByteArray>> runData(QString source, AppLaunch launch) override;
    // RunningApps
    bool isRunning(const QString& bundleIdentifier) const override;

    // The library playlist, position 1 first.
    void setLibrary(QList<Track> tracks);
    void appendToLibrary(QList<Track> tracks);
    void setPlaylists(QList<Playlist> playlists);
    void setRunning(bool running);
    void setPlayer(PlayerState state, QString currentTrackID);
    PlayerState playerState() const;
    QString currentTrackID() const;
    void setShuffle(bool on);
    bool shuffle() const;
    // The persistent IDs in the playlist "Murrelow", in order.
    void setMurrelowPlaylist(QStringList trackIDs);
    QStringList murrelowPlaylist() const;
    void setPlayFault(PlayFault fault);

    // Faults. A batch over an unreadable position fails with a script error; the one-track script
    // for it answers empty, as the script's own error handler does.
    void setUnreadablePositions(QSet<qint64> positions);
    // After `scripts` more answers the app quits: the next script fails as the connection drops
    // and the app no longer runs.
    void quitAfter(int scripts);
    // After `scripts` more answers the next script fails with a time-out; the app keeps running.
    void timeOutAfter(int scripts);
    // While holding, arriving scripts wait until release() lets them all go on.
    void setHolding(bool holding);
    int heldCount() const;
    void release();

    // What the app received, in order of arrival (gated runs that never reached it excluded).
    QStringList scripts() const;
    void clearScripts();
    // The positions of every batch script received, in order.
    QList<std::pair<qint64, qint64>> batchRanges() const;
    // The positions of every one-track script received, in order.
    QList<qint64> singleTrackPositions() const;
    int countScripts() const;
    int launches() const;
    // True when some script was answered on the main thread.
    bool answeredOnMainThread() const;
    // Scripts received whose outcome has not yet been handed back.
    int inFlight() const;

private:
    QCoro::Task<> arrive(QString source);
    void leave();
    // Whether the app can answer; the error when it cannot. Called with the mutex held.
    std::optional<ScriptError> enter(AppLaunch launch);
    ScriptOutcome<QString> execute(const QString& source, AppLaunch launch);
    ScriptOutcome<QByteArray> executeData(const QString& source, AppLaunch launch);
    ScriptOutcome<QString> answer(const QString& source);
    std::optional<ScriptOutcome<QString>> answerPlayer(const QString& source) const;
    std::optional<ScriptOutcome<QString>> answerAlbumTracks(const QString& source) const;
    std::optional<ScriptOutcome<QString>> answerSingleTrack(const QString& source) const;
    std::optional<ScriptOutcome<QString>> answerPlay(const QString& source);
    std::optional<QByteArray> answerArtwork(const QString& source) const;
    const Track* playlistTrack(const QString& persistentID) const;
    const Track* anyTrack(const QString& persistentID) const;
    std::optional<ScriptOutcome<QString>> answerLibraryBatch(const QString& source) const;
    std::optional<ScriptOutcome<QString>> answerLibraryTrack(const QString& source) const;
    std::optional<ScriptOutcome<QString>> answerPlaylistTracks(const QString& source) const;
    QString trackSourceLines(const QList<const Track*>& tracks) const;
    const Track* trackByPersistentID(const QString& persistentID) const;

    Scheduler& m_scheduler;
    mutable std::mutex m_mutex;
    QList<Track> m_library;
    QList<Playlist> m_playlists;
    bool m_running = true;
    PlayerState m_playerState = PlayerState::stopped;
    QString m_currentTrackID;
    bool m_shuffle = false;
    QStringList m_murrelowPlaylist;
    PlayFault m_playFault = PlayFault::none;
    int m_inFlight = 0;
    QSet<qint64> m_unreadable;
    int m_quitCountdown = -1;
    int m_timeOutCountdown = -1;
    bool m_holding = false;
    QList<std::shared_ptr<QPromise<void>>> m_held;
    QStringList m_scripts;
    int m_launches = 0;
    bool m_answeredOnMainThread = false;
};
