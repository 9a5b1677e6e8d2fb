/*
 * Drives the Spotify desktop client over D-Bus and X11. isRunning asks the bus daemon whether the
 * bus name has an owner and otherwise scans /proc off the calling thread. playerState reads every
 * Player property in one GetAll call. activate starts the client detached and remembers its
 * process ID, which hide then adds to the window match.
 */
#include "platform/MprisSpotifyDesktop.h"

#include "platform/X11ClientWindows.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThreadPool>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorofuture.h>

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The client's windows name themselves so, whichever launcher started it.
const QByteArray clientWindowClass = "spotify";

// Whether a process named "spotify" runs (the client before it has joined the bus).
bool spotifyProcessRuns() {
    // Each numeric directory is a process. Its comm file holds the name with a trailing newline,
    // which trimmed() removes before the exact comparison.
    const QStringList processes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "spotify")
            return true;
    }
    return false;
}

QVariantMap metadataMap(const QVariant& value) {
    // Metadata is an a{sv} dictionary. When it arrives still marshalled as a QDBusArgument it is
    // unpacked with qdbus_cast; otherwise it is taken as a plain map.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QString trackURLOf(const QVariantMap& metadata) {
    const QString url = metadata.value(QStringLiteral("xesam:url")).toString();
    if (!url.isEmpty())
        return url;
    const QVariant trackID = metadata.value(QStringLiteral("mpris:trackid"));
    // mpris:trackid is an object path, and its path text is the fallback. With neither key present
    // the result is empty.
    if (trackID.canConvert<QDBusObjectPath>())
        return trackID.value<QDBusObjectPath>().path();
    return trackID.toString();
}

// Any other status counts as paused: a track may be current, none plays.
SpotifyPlayerState::Playback playbackOf(const QString& status) {
    if (status == QLatin1String("Playing"))
        return SpotifyPlayerState::Playback::playing;
    if (status == QLatin1String("Stopped"))
        return SpotifyPlayerState::Playback::stopped;
    return SpotifyPlayerState::Playback::paused;
}

} // namespace

const QString MprisSpotifyDesktop::serviceName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

MprisSpotifyDesktop::MprisSpotifyDesktop(QString startCommand, QString busName, QDBusConnection bus,
                                         QByteArray x11Display)
    : m_startCommand(std::move(startCommand)), m_busName(std::move(busName)), m_bus(std::move(bus)),
      m_x11Display(std::move(x11Display)) {}

QCoro::Task<bool> MprisSpotifyDesktop::isRunning() {
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    QDBusMessage call = ask;
    call << m_busName;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    QDBusPendingReply<bool> reply = co_await pending;
    // An error reply, such as from a bus that is not connected, counts the same as no owner and
    // falls back to the process scan.
    if (reply.isValid() && reply.value())
        co_return true;
    // The /proc walk runs on the global thread pool, so the caller's thread is not held while it
    // reads every process's comm.
    QFuture<bool> scan = QtConcurrent::run(spotifyProcessRuns);
    const bool runs = co_await scan;
    co_return runs;
}

QCoro::Task<std::optional<SpotifyPlayerState>> MprisSpotifyDesktop::playerState() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_busName, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    call << playerInterface;
    // Waits at most 5000 ms. A timeout, an error or an absent player all give nothing rather than
    // a guessed state.
    const QDBusPendingCall pending = m_bus.asyncCall(call, 5000);
    QDBusPendingReply<QVariantMap> reply = co_await pending;
    if (!reply.isValid())
        co_return std::nullopt;
    const QVariantMap properties = reply.value();
    const SpotifyPlayerState state{
        playbackOf(properties.value(QStringLiteral("PlaybackStatus")).toString()),
        trackURLOf(metadataMap(properties.value(QStringLiteral("Metadata")))),
    };
    co_return state;
}

QCoro::Task<bool> MprisSpotifyDesktop::activate() {
    // splitCommand honours quotes, so a quoted path stays one argument. An empty or blank command
    // starts nothing.
    QStringList arguments = QProcess::splitCommand(m_startCommand);
    if (arguments.isEmpty())
        co_return false;
    const QString program = arguments.takeFirst();
    qint64 processID = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &processID))
        co_return false;
    m_startedProcessID = processID;
    co_return true;
}

void MprisSpotifyDesktop::hide() {
    ClientWindowMatch match{{}, clientWindowClass};
    // The task copies the display name and the match, so it touches nothing of this object. The
    // X11 work runs off the caller's thread.
    if (m_startedProcessID)
        match.processIDs.append(*m_startedProcessID);
    // As a window manager's minimise does; MPRIS has no way to hide the client.
    QThreadPool::globalInstance()->start(
        [display = m_x11Display, match] { X11ClientWindows(display).iconify(match); });
}
