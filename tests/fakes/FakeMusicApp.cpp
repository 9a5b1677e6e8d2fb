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
const QChar fieldSeparator(31);
const QChar recordSeparator(10);

ScriptOutcome<QString> scriptError(qint64 number, QString message) {
    return ScriptOutcome<QString>::failure({number, std::move(message)});
}

ScriptOutcome<QString> cannotGet(const QString& what) {
    return scriptError(-1728, QStringLiteral("Music got an error: Can’t get %1.").arg(what));
}

// The text of a double-quoted AppleScript literal's inside.
QString unescapeLiteral(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

QString joinFields(const QStringList& fields) {
    return fields.join(fieldSeparator);
}
} // namespace

FakeMusicApp::FakeMusicApp(Scheduler& scheduler) : m_scheduler(scheduler) {}

FakeMusicApp::~FakeMusicApp() {
    release();
    // Answers still running on worker threads reach into this object.
    QThreadPool::globalInstance()->waitForDone();
}

// ---- Script host ----

QCoro::Task<ScriptOutcome<QString>> FakeMusicApp::runText(QString source, AppLaunch launch) {
    std::shared_ptr<QPromise<void>> hold;
    {
        std::lock_guard lock(m_mutex);
        m_scripts.append(source);
        if (m_holding) {
            hold = std::make_shared<QPromise<void>>();
            hold->start();
            m_held.append(hold);
        }
    }
    if (hold)
        co_await hold->future();
    // A named body: g++ 12 destroys lambda temporaries of a co_await expression twice.
    std::function<ScriptOutcome<QString>()> body = [this, source, launch] {
        return execute(source, launch);
    };
    ScriptOutcome<QString> outcome =
        co_await runBlockingScript<QString>(&m_scheduler, std::chrono::minutes(2), std::move(body));
    co_return outcome;
}

QCoro::Task<ScriptOutcome<QByteArray>> FakeMusicApp::runData(QString source, AppLaunch launch) {
    const ScriptOutcome<QString> text = co_await runText(std::move(source), launch);
    if (!text.ok())
        co_return ScriptOutcome<QByteArray>::failure(text.error());
    co_return ScriptOutcome<QByteArray>::success(text.value().toUtf8());
}

bool FakeMusicApp::isRunning(const QString& bundleIdentifier) const {
    std::lock_guard lock(m_mutex);
    return bundleIdentifier == musicBundleIdentifier && m_running;
}

ScriptOutcome<QString> FakeMusicApp::execute(const QString& source, AppLaunch launch) {
    std::lock_guard lock(m_mutex);
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        m_answeredOnMainThread = true;
    if (!m_running) {
        if (launch == AppLaunch::never)
            return scriptError(-600,
                               QStringLiteral("Music got an error: Application isn’t running."));
        m_running = true;
        ++m_launches;
    }
    if (m_quitCountdown == 0) {
        m_quitCountdown = -1;
        m_running = false;
        return scriptError(-609, QStringLiteral("Connection is invalid."));
    }
    if (m_quitCountdown > 0)
        --m_quitCountdown;
    if (m_timeOutCountdown == 0) {
        m_timeOutCountdown = -1;
        return scriptError(-1712, QStringLiteral("Music got an error: AppleEvent timed out."));
    }
    if (m_timeOutCountdown > 0)
        --m_timeOutCountdown;
    return answer(source);
}

// ---- Answers ----

ScriptOutcome<QString> FakeMusicApp::answer(const QString& source) const {
    if (source == MusicAppScripts::countLibraryTracks())
        return ScriptOutcome<QString>::success(QString::number(m_library.size()));
    if (auto reply = answerLibraryBatch(source))
        return *reply;
    if (auto reply = answerLibraryTrack(source))
        return *reply;
    if (source == MusicAppScripts::playlists()) {
        QStringList lines;
        for (const Playlist& playlist : m_playlists)
            if (!playlist.name.isEmpty())
                lines.append(joinFields({playlist.name, playlist.persistentID}));
        return ScriptOutcome<QString>::success(lines.join(recordSeparator));
    }
    if (auto reply = answerPlaylistTracks(source))
        return *reply;
    if (source == MusicAppScripts::lovedTracks()) {
        QList<const Track*> loved;
        for (const Track& track : m_library)
            if (track.loved)
                loved.append(&track);
        return ScriptOutcome<QString>::success(trackSourceLines(loved));
    }
    return scriptError(-2741, QStringLiteral("Syntax error: the fake Music app does not know "
                                             "this script."));
}

std::optional<ScriptOutcome<QString>>
FakeMusicApp::answerLibraryBatch(const QString& source) const {
    static const QRegularExpression range(
        QStringLiteral("set theTracks to tracks (\\d+) thru (\\d+) of library playlist 1"));
    const QRegularExpressionMatch match = range.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).toLongLong();
    if (source != MusicAppScripts::libraryBatch(first, last))
        return std::nullopt;
    if (first < 1 || last > m_library.size() || last < first)
        return cannotGet(QStringLiteral("tracks %1 thru %2").arg(first).arg(last));
    QStringList lines;
    for (qint64 position = first; position <= last; ++position) {
        if (m_unreadable.contains(position))
            return cannotGet(QStringLiteral("track %1").arg(position));
        const Track& t = m_library[position - 1];
        if (t.album.isEmpty())
            continue;
        lines.append(joinFields({t.album, t.artist, t.albumArtist, t.persistentID,
                                 QString::number(t.playedSeconds), QString::number(t.databaseID)}));
    }
    return ScriptOutcome<QString>::success(lines.join(recordSeparator));
}

std::optional<ScriptOutcome<QString>>
FakeMusicApp::answerLibraryTrack(const QString& source) const {
    static const QRegularExpression position(
        QStringLiteral("set t to track (\\d+) of library playlist 1"));
    const QRegularExpressionMatch match = position.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 n = match.captured(1).toLongLong();
    if (source != MusicAppScripts::libraryTrack(n))
        return std::nullopt;
    // The script answers every failure inside the app with the empty text.
    if (n < 1 || n > m_library.size() || m_unreadable.contains(n))
        return ScriptOutcome<QString>::success(QString());
    const Track& t = m_library[n - 1];
    if (t.album.isEmpty())
        return ScriptOutcome<QString>::success(QString());
    return ScriptOutcome<QString>::success(
        joinFields({t.album, t.artist, t.albumArtist, t.persistentID,
                    QString::number(t.playedSeconds), QString::number(t.databaseID)}));
}

std::optional<ScriptOutcome<QString>>
FakeMusicApp::answerPlaylistTracks(const QString& source) const {
    static const QRegularExpression target(QStringLiteral(
        "set target to first playlist whose persistent ID is \"((?:[^\"\\\\]|\\\\.)*)\"\n"));
    const QRegularExpressionMatch match = target.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const QString playlistID = unescapeLiteral(match.captured(1));
    if (source != MusicAppScripts::playlistTracks(playlistID))
        return std::nullopt;
    for (const Playlist& playlist : m_playlists) {
        if (playlist.persistentID != playlistID)
            continue;
        QList<const Track*> tracks;
        for (const QString& id : playlist.trackIDs)
            if (const Track* track = trackByPersistentID(id))
                tracks.append(track);
        return ScriptOutcome<QString>::success(trackSourceLines(tracks));
    }
    return cannotGet(QStringLiteral("playlist whose persistent ID = \"%1\"").arg(playlistID));
}

QString FakeMusicApp::trackSourceLines(const QList<const Track*>& tracks) const {
    QStringList lines;
    for (const Track* t : tracks)
        if (!t->album.isEmpty())
            lines.append(joinFields(
                {t->name, t->artist, t->album, t->albumArtist, t->persistentID, t->durationText}));
    return lines.join(recordSeparator);
}

const FakeMusicApp::Track* FakeMusicApp::trackByPersistentID(const QString& persistentID) const {
    for (const Track& track : m_library)
        if (track.persistentID == persistentID)
            return &track;
    return nullptr;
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

void FakeMusicApp::setShuffle(bool on) {
    std::lock_guard lock(m_mutex);
    m_shuffle = on;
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

void FakeMusicApp::setHolding(bool holding) {
    std::lock_guard lock(m_mutex);
    m_holding = holding;
}

int FakeMusicApp::heldCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_held.size());
}

void FakeMusicApp::release() {
    QList<std::shared_ptr<QPromise<void>>> held;
    {
        std::lock_guard lock(m_mutex);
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
