/*
 * Plays albums and tracks through Spotify Connect. playAlbum and playTrack pick a context and an
 * optional start track, and playWithContext then finds this computer's Connect device, moves
 * playback there and sends the play command. The device comes from the shared cache, then the
 * stored default, then by polling the cluster, and whatever the cluster gives is written back to
 * both. All shared state lives in SpotifyContext: caches are touched only through withCaches, and
 * after each await lifetime() is rechecked so a vanished service ends the chain with
 * CancelledError.
 */
#include "services/spotify/SpotifyConnectPlayer.h"

#include "base/Log.h"
#include "base/Scheduler.h"
#include "model/MusicServiceError.h"
#include "model/SettingsStore.h"
#include "platform/DefaultsStore.h"
#include "platform/SpotifyDesktop.h"
#include "services/spotify/SpotifyCollection.h"
#include "services/spotify/SpotifyConnect.h"

#include <QPointer>
#include <QRandomGenerator>

using namespace std::chrono_literals;

namespace {

// Up to 20 cluster requests 500 ms apart, so about ten seconds of polling before the
// running-client check decides.
constexpr int clusterRequestLimit = 20;
constexpr auto clusterPollInterval = 500ms;
// A failing play command is sent at most 3 times, with a 1 s pause after every failure, the last
// one included.
constexpr int playAttempts = 3;
constexpr auto playRetryPause = 1s;
const QByteArray jsonType = "application/json";

// Log lines prefer the program's own Error description and fall back to what() for any other
// exception.
QString describe(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

} // namespace

// Key under which the chosen Connect device survives restarts; findConnectDevice reads it and
// rememberConnectDevice writes it.
const QString SpotifyConnectPlayer::connectDeviceKey = QStringLiteral("spotifyConnectDeviceID");

// Holds references only: the context and the metadata must outlive this player.
SpotifyConnectPlayer::SpotifyConnectPlayer(SpotifyContext& context, SpotifyAlbumMetadata& metadata)
    : m_context(context), m_metadata(metadata) {}

// A single-track entry (trackID set) plays inside its groupingKey context from that track, with no
// track list loaded.
QCoro::Task<> SpotifyConnectPlayer::playAlbum(Album album) {
    if (album.trackID) {
        QCoro::Task<> play = playWithContext(album.groupingKey, trackURIPrefix + *album.trackID);
        co_await std::move(play);
        co_return;
    }
    // Taken before the first await; null afterwards means the service is gone and m_context must
    // not be used.
    const QPointer<QObject> self = m_context.lifetime();
    std::optional<QString> trackURI;
    try {
        // The track list only picks the start track: with 12 tracks shuffled, bounded(12) gives an
        // index from 0 to 11, and in order the index is 0.
        QCoro::Task<QList<AlbumTrack>> load = m_metadata.loadTracks(album);
        const QList<AlbumTrack> tracks = co_await std::move(load);
        if (!tracks.isEmpty()) {
            const qsizetype index =
                m_context.program().settings.playbackOrder() == PlaybackOrder::shuffled
                    ? m_context.program().random.bounded(qsizetype(tracks.size()))
                    : 0;
            trackURI = trackURIPrefix + tracks[index].id;
        }
    } catch (const std::exception&) {
        // Without its tracks the album plays from the start of its context.
    }
    // Checked whether the load succeeded or failed, since both paths awaited.
    if (!self)
        throw CancelledError();
    // Album entries use album.id as context; trackURI stays empty when the list was empty or could
    // not be loaded.
    QCoro::Task<> play = playWithContext(album.id, trackURI);
    co_await std::move(play);
}

// Same context rule as playAlbum: groupingKey for single-track entries, else the album id, always
// starting at the given track.
QCoro::Task<> SpotifyConnectPlayer::playTrack(Album album, AlbumTrack track) {
    QCoro::Task<> play =
        playWithContext(album.trackID ? album.groupingKey : album.id, trackURIPrefix + track.id);
    co_await std::move(play);
}

// Order matters: both request paths are built from the device, so it must be known first. A
// transfer failure is only logged, so the play command is still sent.
QCoro::Task<> SpotifyConnectPlayer::playWithContext(QString contextID,
                                                    std::optional<QString> trackURI) {
    const QPointer<QObject> self = m_context.lifetime();
    QCoro::Task<QString> find = findConnectDevice();
    const QString device = co_await std::move(find);
    QCoro::Task<> transfer = transferPlayback(device);
    co_await std::move(transfer);
    if (!self)
        throw CancelledError(); // a failed transfer ends quietly, also when it found this gone
    QCoro::Task<> play = sendPlayCommand(device, contextID, trackURI);
    co_await std::move(play);
}

// With the client running, the cached id wins, then the stored default, which is copied into the
// cache. Each must pass isUsableDeviceID because it ends up in request paths. When the client is
// not running it is started, and neither cache nor default is consulted.
QCoro::Task<QString> SpotifyConnectPlayer::findConnectDevice() {
    const QPointer<QObject> self = m_context.lifetime();
    QCoro::Task<bool> checkRunning = m_context.program().desktop.isRunning();
    const bool running = co_await std::move(checkRunning);
    if (!self)
        throw CancelledError();
    if (running) {
        const std::optional<QString> cached = m_context.withCaches(
            [](SpotifyServiceCaches& caches) { return caches.connectDeviceIDCache; });
        if (cached && isUsableDeviceID(*cached))
            co_return *cached;
        const QString remembered =
            m_context.program().defaults.text(connectDeviceKey).value_or(QString());
        if (isUsableDeviceID(remembered)) {
            m_context.withCaches(
                [&](SpotifyServiceCaches& caches) { caches.connectDeviceIDCache = remembered; });
            co_return remembered;
        }
    } else {
        QCoro::Task<bool> start = m_context.program().desktop.activate();
        co_await std::move(start);
        if (!self)
            throw CancelledError();
        // Records that this call started the client, so a successful play command hides it again.
        m_context.withCaches(
            [](SpotifyServiceCaches& caches) { caches.launchedSpotifyForPlayback = true; });
    }
    // Reached when neither source held a usable id or the client was just started; the result
    // replaces both cache and default.
    QCoro::Task<QString> lookUp = lookUpClusterDevice();
    const QString device = co_await std::move(lookUp);
    rememberConnectDevice(device);
    co_return device;
}

// Polls the cluster until readCluster chooses a device. A failed request is logged and rethrown at
// once; only replies without a choice are polled again.
QCoro::Task<QString> SpotifyConnectPlayer::lookUpClusterDevice() {
    const QPointer<QObject> self = m_context.lifetime();
    // Keeps the retrying line to one per lookup across up to 20 polls.
    bool waitingLinePrinted = false;
    for (int request = 1;; ++request) {
        QByteArray reply;
        try {
            QCoro::Task<QByteArray> send =
                m_context.web().sendWebRequest(QStringLiteral("/connect-state/v1/cluster"), "GET",
                                               std::nullopt, std::nullopt, jsonType);
            reply = co_await std::move(send);
        } catch (const std::exception& error) {
            qCWarning(lcSpotify, "cluster GET failed: %s", qUtf8Printable(describe(error)));
            throw;
        }
        const ClusterReading reading = readCluster(reply, m_context.program().hostName);
        // When the active device was taken, neither the device list nor the choice is logged.
        if (reading.kind == ClusterReading::Kind::devicesListed && !reading.chosenAsActive)
            qCInfo(lcSpotify, "%s", qUtf8Printable(reading.deviceListLine));
        if (reading.chosenDevice) {
            if (!reading.chosenAsActive)
                qCInfo(lcSpotify, "connect device: %s", qUtf8Printable(*reading.chosenDevice));
            co_return *reading.chosenDevice;
        }
        // A listed cluster with no usable device polls again without this line, since its list
        // line was already logged.
        if (reading.kind != ClusterReading::Kind::devicesListed && !waitingLinePrinted) {
            waitingLinePrinted = true;
            if (reading.kind == ClusterReading::Kind::notJSON)
                qCInfo(lcSpotify, "cluster response was not JSON, retrying");
            else
                qCInfo(lcSpotify, "cluster has no devices yet, retrying");
        }
        // The pause comes before the limit check, so even the 20th empty reply waits 500 ms before
        // the fallback.
        QCoro::Task<> pause = m_context.program().scheduler.sleep(clusterPollInterval);
        co_await std::move(pause);
        if (!self)
            throw CancelledError();
        // Requests 1 to 19 poll again; after the 20th the client's running state decides.
        if (request < clusterRequestLimit)
            continue;
        QCoro::Task<bool> checkRunning = m_context.program().desktop.isRunning();
        const bool running = co_await std::move(checkRunning);
        if (!self)
            throw CancelledError();
        // A running client the cluster never listed gets the configured fallback id, which
        // findConnectDevice then stores as the remembered device.
        if (running) {
            qCInfo(lcSpotify, "cluster listed no devices, using known Mac device ID");
            co_return m_context.configuration().fallbackConnectDeviceID;
        }
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't find this Mac in your Spotify devices. Make sure the Spotify "
                           "app is running."));
    }
}

// Fills the cache under its mutex and the persistent default, so later lookups skip the cluster in
// this run and after a restart.
void SpotifyConnectPlayer::rememberConnectDevice(const QString& deviceID) {
    m_context.withCaches(
        [&](SpotifyServiceCaches& caches) { caches.connectDeviceIDCache = deviceID; });
    m_context.program().defaults.setValue(connectDeviceKey, deviceID);
}

// The device is both source and target. Every std::exception is caught and logged, so this task
// never fails with one.
QCoro::Task<> SpotifyConnectPlayer::transferPlayback(QString deviceID) {
    try {
        QCoro::Task<QByteArray> send = m_context.web().sendWebRequest(
            QStringLiteral("/connect-state/v1/connect/transfer/from/%1/to/%1").arg(deviceID),
            "POST", transferBody(), jsonType, jsonType);
        const QByteArray reply = co_await std::move(send);
        qCInfo(lcSpotify, "connect transfer ok: %s", qUtf8Printable(replyTextForLog(reply)));
    } catch (const std::exception& error) {
        qCWarning(lcSpotify, "connect transfer failed: %s", qUtf8Printable(describe(error)));
    }
}

// Body and path are built once and reused by each attempt; shuffle follows the playback order
// setting at the time of the call.
QCoro::Task<> SpotifyConnectPlayer::sendPlayCommand(QString deviceID, QString contextID,
                                                    std::optional<QString> trackURI) {
    const QByteArray body =
        playCommandBody(contextID, trackURI,
                        m_context.program().settings.playbackOrder() == PlaybackOrder::shuffled);
    const QString path =
        QStringLiteral("/connect-state/v1/player/command/from/%1/to/%1").arg(deviceID);
    const QPointer<QObject> self = m_context.lifetime();
    for (int attempt = 1;; ++attempt) {
        // The error leaves the catch block as an exception_ptr because co_await may not appear
        // inside a handler, and the pause below must await.
        std::exception_ptr failure;
        try {
            QCoro::Task<QByteArray> send =
                m_context.web().sendWebRequest(path, "POST", body, jsonType, jsonType);
            const QByteArray reply = co_await std::move(send);
            qCInfo(lcSpotify, "connect play ok: %s", qUtf8Printable(replyTextForLog(reply)));
        } catch (const std::exception& error) {
            qCWarning(lcSpotify, "connect play failed: %s", qUtf8Printable(describe(error)));
            failure = std::current_exception();
        }
        if (!failure) {
            // std::exchange reads and clears the flag in one locked block, so only one successful
            // play hides a client started for playback.
            const bool launched = m_context.withCaches([](SpotifyServiceCaches& caches) {
                return std::exchange(caches.launchedSpotifyForPlayback, false);
            });
            if (launched)
                m_context.program().desktop.hide();
            co_return;
        }
        // With 3 attempts: failures at 1 and 2 each wait 1 s and retry; a failure at 3 waits 1 s
        // and then rethrows that attempt's error.
        if (!self)
            throw CancelledError();
        QCoro::Task<> pause = m_context.program().scheduler.sleep(playRetryPause);
        co_await std::move(pause);
        if (!self)
            throw CancelledError();
        if (attempt >= playAttempts)
            std::rethrow_exception(failure);
    }
}
