/*
 * Serves the fake Music app's script-host side. Each script is recorded and counted in flight,
 * parked on a promise while holding is on, then answered on a worker thread through
 * runBlockingScript with a two-minute limit. The test thread, the coroutines and the workers share
 * every field under one mutex. enter() applies the launch, quit and time-out faults before the
 * answer is computed. The setters and observers let a test script the library, player and faults
 * and then read back what arrived, including the track positions parsed out of batch and one-track
 * scripts.
 */
#include "fakes/FakeMusicApp.h"

#include "platform/BlockingScriptRun.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

namespace {
const QString musicBundleIdentifier = QStringLiteral("com.apple.Music");
} // namespace

FakeMusicApp::FakeMusicApp(Scheduler& scheduler) : m_scheduler(scheduler) {}

FakeMusicApp::~FakeMusicApp() {
    // Lets every parked script go on before the pool is drained below, so no coroutine is left
    // waiting on a promise that nothing will finish.
    release();
    // Answers still running on worker threads reach into this object.
    QThreadPool::globalInstance()->waitForDone();
}

// ---- Script host ----

QCoro::Task<> FakeMusicApp::arrive(QString source) {
    // Stays null unless holding is on; it is shared so that both m_held and this coroutine frame
    // keep the promise alive until release() finishes it.
    std::shared_ptr<QPromise<void>> hold;
    {
        std::lock_guard lock(m_mutex);
        // Recorded and counted on arrival, before any parking, so scripts() and inFlight() already
        // include parked scripts.
        m_scripts.append(source);
        ++m_inFlight;
        if (m_holding) {
            // Started so that its future stays pending until release() calls finish().
            hold = std::make_shared<QPromise<void>>();
            hold->start();
            m_held.append(hold);
        }
    }
    // Awaited after the lock's scope ends, so the coroutine never suspends holding the mutex that
    // release() needs to take.
    if (hold)
        co_await hold->future();
}

// Called only once the outcome is back, so inFlight() covers the whole span from arrival through
// parking and the worker run.
void FakeMusicApp::leave() {
    std::lock_guard lock(m_mutex);
    --m_inFlight;
}

// The text path: arrive (and maybe park), run execute() off the calling thread with a two-minute
// limit, then leave.
QCoro::Task<ScriptOutcome<QString>> FakeMusicApp::runText(QString source, AppLaunch launch) {
    co_await arrive(source);
    // A named body: g++ 12 destroys lambda temporaries of a co_await expression twice.
    std::function<ScriptOutcome<QString>()> body = [this, source, launch] {
        return execute(source, launch);
    };
    ScriptOutcome<QString> outcome =
        co_await runBlockingScript<QString>(&m_scheduler, std::chrono::minutes(2), std::move(body));
    leave();
    co_return outcome;
}

// Same sequence as runText, but executeData() answers artwork scripts with raw bytes.
QCoro::Task<ScriptOutcome<QByteArray>> FakeMusicApp::runData(QString source, AppLaunch launch) {
    co_await arrive(source);
    std::function<ScriptOutcome<QByteArray>()> body = [this, source, launch] {
        return executeData(source, launch);
    };
    ScriptOutcome<QByteArray> outcome = co_await runBlockingScript<QByteArray>(
        &m_scheduler, std::chrono::minutes(2), std::move(body));
    leave();
    co_return outcome;
}

// Only the Music bundle identifier can read as running; every other identifier answers false.
bool FakeMusicApp::isRunning(const QString& bundleIdentifier) const {
    std::lock_guard lock(m_mutex);
    return bundleIdentifier == musicBundleIdentifier && m_running;
}

// Countdowns are -1 when off. With quitAfter(2), the first two scripts count 2→1→0 and are
// answered, and the third fails with -609 and stops the app. A later script whose launch is
// allowed relaunches it and raises launches(). The quit check comes first and decrements before
// the time-out check, so a script that times out still counts toward the quit. When both
// countdowns reach 0 together, the quit wins and the time-out waits for the next script.
std::optional<ScriptError> FakeMusicApp::enter(AppLaunch launch) {
    // Lets a test tell whether the work was moved off the main thread.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        m_answeredOnMainThread = true;
    if (!m_running) {
        if (launch == AppLaunch::never)
            return ScriptError{-600,
                               QStringLiteral("Music got an error: Application isn’t running.")};
        m_running = true;
        ++m_launches;
    }
    if (m_quitCountdown == 0) {
        m_quitCountdown = -1;
        m_running = false;
        return ScriptError{-609, QStringLiteral("Connection is invalid.")};
    }
    if (m_quitCountdown > 0)
        --m_quitCountdown;
    if (m_timeOutCountdown == 0) {
        m_timeOutCountdown = -1;
        return ScriptError{-1712, QStringLiteral("Music got an error: AppleEvent timed out.")};
    }
    if (m_timeOutCountdown > 0)
        --m_timeOutCountdown;
    return std::nullopt;
}

// The mutex is held across enter() and answer(), so one answer sees a consistent library and fault
// state, and test-thread setters wait for it.
ScriptOutcome<QString> FakeMusicApp::execute(const QString& source, AppLaunch launch) {
    std::lock_guard lock(m_mutex);
    if (std::optional<ScriptError> error = enter(launch))
        return ScriptOutcome<QString>::failure(*error);
    return answer(source);
}

// Artwork scripts are tried first because their answer is bytes. Any other script gets the text
// answer encoded as UTF-8, and a text failure passes through with its error.
ScriptOutcome<QByteArray> FakeMusicApp::executeData(const QString& source, AppLaunch launch) {
    std::lock_guard lock(m_mutex);
    if (std::optional<ScriptError> error = enter(launch))
        return ScriptOutcome<QByteArray>::failure(*error);
    if (std::optional<QByteArray> artwork = answerArtwork(source))
        return ScriptOutcome<QByteArray>::success(*artwork);
    const ScriptOutcome<QString> text = answer(source);
    if (!text.ok())
        return ScriptOutcome<QByteArray>::failure(text.error());
    return ScriptOutcome<QByteArray>::success(text.value().toUtf8());
}

// ---- Setup and observation ----

void FakeMusicApp::setLibrary(QList<Track> tracks) {
    std::lock_guard lock(m_mutex);
    m_library = std::move(tracks);
}

void FakeMusicApp::appendToLibrary(QList<Track> tracks) {
    std::lock_guard lock(m_mutex);
    m_library.append(std::move(tracks));
}

void FakeMusicApp::setPlaylists(QList<Playlist> playlists) {
    std::lock_guard lock(m_mutex);
    m_playlists = std::move(playlists);
}

void FakeMusicApp::setRunning(bool running) {
    std::lock_guard lock(m_mutex);
    m_running = running;
}

void FakeMusicApp::setPlayer(PlayerState state, QString currentTrackID) {
    std::lock_guard lock(m_mutex);
    m_playerState = state;
    m_currentTrackID = std::move(currentTrackID);
}

FakeMusicApp::PlayerState FakeMusicApp::playerState() const {
    std::lock_guard lock(m_mutex);
    return m_playerState;
}

QString FakeMusicApp::currentTrackID() const {
    std::lock_guard lock(m_mutex);
    return m_currentTrackID;
}

void FakeMusicApp::setShuffle(bool on) {
    std::lock_guard lock(m_mutex);
    m_shuffle = on;
}

bool FakeMusicApp::shuffle() const {
    std::lock_guard lock(m_mutex);
    return m_shuffle;
}

void FakeMusicApp::setMurrelowPlaylist(QStringList trackIDs) {
    std::lock_guard lock(m_mutex);
    m_murrelowPlaylist = std::move(trackIDs);
}

void FakeMusicApp::setPlayFault(PlayFault fault) {
    std::lock_guard lock(m_mutex);
    m_playFault = fault;
}

QStringList FakeMusicApp::murrelowPlaylist() const {
    std::lock_guard lock(m_mutex);
    return m_murrelowPlaylist;
}

void FakeMusicApp::setUnreadablePositions(QSet<qint64> positions) {
    std::lock_guard lock(m_mutex);
    m_unreadable = std::move(positions);
}

void FakeMusicApp::quitAfter(int scripts) {
    std::lock_guard lock(m_mutex);
    m_quitCountdown = scripts;
}

void FakeMusicApp::timeOutAfter(int scripts) {
    std::lock_guard lock(m_mutex);
    m_timeOutCountdown = scripts;
}

// Affects only later arrivals: turning holding off does not free scripts already parked, which
// still need release().
void FakeMusicApp::setHolding(bool holding) {
    std::lock_guard lock(m_mutex);
    m_holding = holding;
}

int FakeMusicApp::heldCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_held.size());
}

// Does not change m_holding, so scripts arriving after a release are parked again while holding
// stays on.
void FakeMusicApp::release() {
    QList<std::shared_ptr<QPromise<void>>> held;
    {
        std::lock_guard lock(m_mutex);
        // The list is swapped out under the lock and finished outside it, because a resumed script
        // may take the mutex again.
        held.swap(m_held);
    }
    for (const auto& promise : held)
        promise->finish();
}

QStringList FakeMusicApp::scripts() const {
    std::lock_guard lock(m_mutex);
    return m_scripts;
}

void FakeMusicApp::clearScripts() {
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
}

// Reads each recorded script's batch line, so "tracks 1 thru 250" gives (1, 250). Scripts without
// that line are skipped, and the rest of the script text is not compared.
QList<std::pair<qint64, qint64>> FakeMusicApp::batchRanges() const {
    static const QRegularExpression range(
        QStringLiteral("set theTracks to tracks (\\d+) thru (\\d+) of library playlist 1"));
    QList<std::pair<qint64, qint64>> ranges;
    for (const QString& script : scripts()) {
        const QRegularExpressionMatch match = range.match(script);
        if (match.hasMatch())
            ranges.append({match.captured(1).toLongLong(), match.captured(2).toLongLong()});
    }
    return ranges;
}

QList<qint64> FakeMusicApp::singleTrackPositions() const {
    static const QRegularExpression position(
        QStringLiteral("set t to track (\\d+) of library playlist 1"));
    QList<qint64> positions;
    for (const QString& script : scripts()) {
        const QRegularExpressionMatch match = position.match(script);
        if (match.hasMatch())
            positions.append(match.captured(1).toLongLong());
    }
    return positions;
}

// Counts only recorded scripts equal in full to the count-library-tracks text.
int FakeMusicApp::countScripts() const {
    return int(scripts().count(MusicAppScripts::countLibraryTracks()));
}

int FakeMusicApp::launches() const {
    std::lock_guard lock(m_mutex);
    return m_launches;
}

bool FakeMusicApp::answeredOnMainThread() const {
    std::lock_guard lock(m_mutex);
    return m_answeredOnMainThread;
}

int FakeMusicApp::inFlight() const {
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}
