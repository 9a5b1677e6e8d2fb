// Playback through Spotify Connect and what the desktop client says is playing.

#include "services/spotify/SpotifyInternalService.h"

#include "base/Log.h"
#include "base/Scheduler.h"
#include "model/MusicServiceError.h"
#include "model/SettingsStore.h"
#include "platform/DefaultsStore.h"
#include "platform/SpotifyDesktop.h"
#include "services/spotify/SpotifyConnect.h"

#include <QPointer>
#include <QRandomGenerator>

using namespace std::chrono_literals;

namespace {

// Cluster polling allows 20 requests at 500 ms, about ten seconds; play commands get 3 tries with
// 1 s between.
constexpr int clusterRequestLimit = 20;
constexpr auto clusterPollInterval = 500ms;
constexpr int playAttempts = 3;
constexpr auto playRetryPause = 1s;
const QByteArray jsonType = "application/json";

// Prefers the program's Error description in logs, else what().
QString describe(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

} // namespace

// What is playing -------------------------------------------------------------------------------

QCoro::Task<std::optional<SpotifyPlayerState>> SpotifyInternalService::readSpotifyPlayer() {
    // The desktop client may answer after this object is gone: then only CancelledError.
    QPointer<SpotifyInternalService> self(this);
    // A client that is not running gives no state and is not started; only a running client is
    // asked for its player state.
    QCoro::Task<bool> running = m_context.desktop.isRunning();
    const bool isRunning = co_await std::move(running);
    if (!self)
        throw CancelledError();
    if (!isRunning)
        co_return std::nullopt;
    QCoro::Task<std::optional<SpotifyPlayerState>> read = m_context.desktop.playerState();
    const std::optional<SpotifyPlayerState> player = co_await std::move(read);
    // Rechecked after the second await too, as the desktop reply can arrive after this object is
    // destroyed.
    if (!self)
        throw CancelledError();
    co_return player;
}

QCoro::Task<std::optional<QString>> SpotifyInternalService::fetchCurrentTrackID() {
    QCoro::Task<std::optional<SpotifyPlayerState>> read = readSpotifyPlayer();
    const std::optional<SpotifyPlayerState> player = co_await std::move(read);
    // A stopped player has no current track, whatever it names.
    if (!player || player->playback == SpotifyPlayerState::Playback::stopped ||
        player->trackURL.isEmpty())
        co_return std::nullopt;
    // trackIDFromURI may give nothing for a URI it cannot read, and that becomes the result.
    co_return trackIDFromURI(player->trackURL);
}

QCoro::Task<std::optional<QString>> SpotifyInternalService::fetchNowPlayingAlbumID() {
    QCoro::Task<std::optional<QString>> current = fetchCurrentTrackID();
    const std::optional<QString> trackID = co_await std::move(current);
    if (!trackID)
        co_return std::nullopt;
    // contains before value tells a missing track apart from one that is stored.
    const std::optional<QString> cached = withCaches([&](SpotifyServiceCaches& caches) {
        return caches.albumIDByTrackID.contains(*trackID)
                   ? std::optional(caches.albumIDByTrackID.value(*trackID))
                   : std::nullopt;
    });
    if (cached)
        co_return cached;
    // On a cache miss albumIDForTrack decides; any failure reads as no album rather than an error.
    try {
        QCoro::Task<std::optional<QString>> lookUp = albumIDForTrack(*trackID);
        const std::optional<QString> albumID = co_await std::move(lookUp);
        co_return albumID;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Only the playing state counts, so a paused player gives false.
QCoro::Task<bool> SpotifyInternalService::checkAlbumPlaying(Album album) {
    QCoro::Task<std::optional<SpotifyPlayerState>> read = readSpotifyPlayer();
    const std::optional<SpotifyPlayerState> player = co_await std::move(read);
    if (!player || player->playback != SpotifyPlayerState::Playback::playing)
        co_return false;
    const std::optional<QString> trackID = trackIDFromURI(player->trackURL);
    if (!trackID)
        co_return false;
    // Single-track entries compare track IDs directly, with no cache or request.
    if (album.trackID)
        co_return *trackID == *album.trackID;
    // Three outcomes: true or false when the caches know, empty to fall through to a lookup. A
    // track listed under trackIDsByAlbum[album.id] gives true without any request.
    const std::optional<bool> known = withCaches([&](SpotifyServiceCaches& caches) {
        if (caches.trackIDsByAlbum.value(album.id).contains(*trackID))
            return std::optional(true);
        if (const auto owner = caches.albumIDByTrackID.constFind(*trackID);
            owner != caches.albumIDByTrackID.cend())
            return std::optional(*owner == album.id);
        return std::optional<bool>();
    });
    if (known)
        co_return *known;
    try {
        QCoro::Task<std::optional<QString>> lookUp = albumIDForTrack(*trackID);
        const std::optional<QString> albumID = co_await std::move(lookUp);
        // An empty lookup result never equals album.id, so it reads as false.
        co_return albumID == album.id;
    } catch (const std::exception&) {
        co_return false;
    }
}

// Connect playback ------------------------------------------------------------------------------

QCoro::Task<> SpotifyInternalService::playAlbum(Album album) {
    // A single-track entry plays inside its groupingKey context from that track, and no track list
    // is loaded.
    if (album.trackID) {
        QCoro::Task<> play = playWithContext(album.groupingKey, trackURIPrefix + *album.trackID);
        co_await std::move(play);
        co_return;
    }
    // Taken before the first await; null later means this service is gone.
    QPointer<SpotifyInternalService> self(this);
    std::optional<QString> trackURI;
    try {
        QCoro::Task<QList<AlbumTrack>> load = loadTracks(album);
        const QList<AlbumTrack> tracks = co_await std::move(load);
        if (!tracks.isEmpty()) {
            // With 8 tracks shuffled, bounded(8) picks an index from 0 to 7; in order the first
            // track starts.
            const qsizetype index = m_context.settings.playbackOrder() == PlaybackOrder::shuffled
                                        ? m_context.random.bounded(qsizetype(tracks.size()))
                                        : 0;
            trackURI = trackURIPrefix + tracks[index].id;
        }
    } catch (const std::exception&) {
        // Without its tracks the album plays from the start of its context.
    }
    // Checked whether the track load succeeded or failed, since both paths awaited.
    if (!self)
        throw CancelledError();
    // trackURI stays empty when the list was empty or could not be loaded.
    QCoro::Task<> play = playWithContext(album.id, trackURI);
    co_await std::move(play);
}

QCoro::Task<> SpotifyInternalService::playTrack(Album album, AlbumTrack track) {
    // groupingKey for single-track entries, else the album id, always starting at the given track.
    QCoro::Task<> play =
        playWithContext(album.trackID ? album.groupingKey : album.id, trackURIPrefix + track.id);
    co_await std::move(play);
}

// The device must be known before the transfer and play paths are built; a failed transfer is only
// logged and play is still sent.
QCoro::Task<> SpotifyInternalService::playWithContext(QString contextID,
                                                      std::optional<QString> trackURI) {
    QPointer<SpotifyInternalService> self(this);
    QCoro::Task<QString> find = findConnectDevice();
    const QString device = co_await std::move(find);
    QCoro::Task<> transfer = transferPlayback(device);
    co_await std::move(transfer);
    if (!self)
        throw CancelledError(); // a failed transfer ends quietly, also when it found this gone
    QCoro::Task<> play = sendPlayCommand(device, contextID, trackURI);
    co_await std::move(play);
}

// With the client running, a usable cached id wins, then a usable stored default, which is copied
// into the cache; otherwise the client is started and only the cluster decides.
QCoro::Task<QString> SpotifyInternalService::findConnectDevice() {
    QPointer<SpotifyInternalService> self(this);
    QCoro::Task<bool> checkRunning = m_context.desktop.isRunning();
    const bool running = co_await std::move(checkRunning);
    if (!self)
        throw CancelledError();
    if (running) {
        const std::optional<QString> cached =
            withCaches([](SpotifyServiceCaches& caches) { return caches.connectDeviceIDCache; });
        if (cached && isUsableDeviceID(*cached))
            co_return *cached;
        const QString remembered = m_context.defaults.text(connectDeviceKey).value_or(QString());
        if (isUsableDeviceID(remembered)) {
            withCaches(
                [&](SpotifyServiceCaches& caches) { caches.connectDeviceIDCache = remembered; });
            co_return remembered;
        }
    } else {
        QCoro::Task<bool> start = m_context.desktop.activate();
        co_await std::move(start);
        if (!self)
            throw CancelledError();
        // Lets a later successful play command hide the client this call started.
        withCaches([](SpotifyServiceCaches& caches) { caches.launchedSpotifyForPlayback = true; });
    }
    QCoro::Task<QString> lookUp = lookUpClusterDevice();
    const QString device = co_await std::move(lookUp);
    // The found device replaces the cache and the stored default.
    rememberConnectDevice(device);
    co_return device;
}

// Polls until readCluster chooses a device; a failed request is logged and rethrown without retry.
QCoro::Task<QString> SpotifyInternalService::lookUpClusterDevice() {
    QPointer<SpotifyInternalService> self(this);
    // One retrying line per lookup, however many polls follow.
    bool waitingLinePrinted = false;
    for (int request = 1;; ++request) {
        QByteArray reply;
        try {
            QCoro::Task<QByteArray> send =
                sendWebRequest(QStringLiteral("/connect-state/v1/cluster"), "GET", std::nullopt,
                               std::nullopt, jsonType);
            reply = co_await std::move(send);
        } catch (const std::exception& error) {
            qCWarning(lcSpotify, "cluster GET failed: %s", qUtf8Printable(describe(error)));
            throw;
        }
        const ClusterReading reading = readCluster(reply, m_context.hostName);
        // Nothing is logged when the active device was taken.
        if (reading.kind == ClusterReading::Kind::devicesListed && !reading.chosenAsActive)
            qCInfo(lcSpotify, "%s", qUtf8Printable(reading.deviceListLine));
        if (reading.chosenDevice) {
            if (!reading.chosenAsActive)
                qCInfo(lcSpotify, "connect device: %s", qUtf8Printable(*reading.chosenDevice));
            co_return *reading.chosenDevice;
        }
        if (reading.kind != ClusterReading::Kind::devicesListed && !waitingLinePrinted) {
            waitingLinePrinted = true;
            if (reading.kind == ClusterReading::Kind::notJSON)
                qCInfo(lcSpotify, "cluster response was not JSON, retrying");
            else
                qCInfo(lcSpotify, "cluster has no devices yet, retrying");
        }
        // The pause precedes the limit check, so the 20th empty reply still waits 500 ms.
        QCoro::Task<> pause = m_context.scheduler.sleep(clusterPollInterval);
        co_await std::move(pause);
        if (!self)
            throw CancelledError();
        // Requests 1 to 19 poll again; after the 20th the running state decides.
        if (request < clusterRequestLimit)
            continue;
        QCoro::Task<bool> checkRunning = m_context.desktop.isRunning();
        const bool running = co_await std::move(checkRunning);
        if (!self)
            throw CancelledError();
        // A running client the cluster never listed gets the configured fallback id, which is then
        // stored as the remembered device.
        if (running) {
            qCInfo(lcSpotify, "cluster listed no devices, using known Mac device ID");
            co_return m_configuration.fallbackConnectDeviceID;
        }
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't find this Mac in your Spotify devices. Make sure the Spotify "
                           "app is running."));
    }
}

// Fills both the cache and the persistent default, so later lookups skip the cluster in this run
// and after a restart.
void SpotifyInternalService::rememberConnectDevice(const QString& deviceID) {
    withCaches([&](SpotifyServiceCaches& caches) { caches.connectDeviceIDCache = deviceID; });
    m_context.defaults.setValue(connectDeviceKey, deviceID);
}

// Uses the device as source and target; every std::exception is caught and logged, so this task
// never fails with one.
QCoro::Task<> SpotifyInternalService::transferPlayback(QString deviceID) {
    try {
        QCoro::Task<QByteArray> send = sendWebRequest(
            QStringLiteral("/connect-state/v1/connect/transfer/from/%1/to/%1").arg(deviceID),
            "POST", transferBody(), jsonType, jsonType);
        const QByteArray reply = co_await std::move(send);
        qCInfo(lcSpotify, "connect transfer ok: %s", qUtf8Printable(replyTextForLog(reply)));
    } catch (const std::exception& error) {
        qCWarning(lcSpotify, "connect transfer failed: %s", qUtf8Printable(describe(error)));
    }
}

// Body and path are built once for all attempts; shuffle follows the playback order setting at the
// time of the call.
QCoro::Task<> SpotifyInternalService::sendPlayCommand(QString deviceID, QString contextID,
                                                      std::optional<QString> trackURI) {
    const QByteArray body = playCommandBody(
        contextID, trackURI, m_context.settings.playbackOrder() == PlaybackOrder::shuffled);
    const QString path =
        QStringLiteral("/connect-state/v1/player/command/from/%1/to/%1").arg(deviceID);
    QPointer<SpotifyInternalService> self(this);
    for (int attempt = 1;; ++attempt) {
        // The error leaves the handler as an exception_ptr because co_await may not appear inside
        // a catch block.
        std::exception_ptr failure;
        try {
            QCoro::Task<QByteArray> send = sendWebRequest(path, "POST", body, jsonType, jsonType);
            const QByteArray reply = co_await std::move(send);
            qCInfo(lcSpotify, "connect play ok: %s", qUtf8Printable(replyTextForLog(reply)));
        } catch (const std::exception& error) {
            qCWarning(lcSpotify, "connect play failed: %s", qUtf8Printable(describe(error)));
            failure = std::current_exception();
        }
        if (!failure) {
            // Reads and clears the launch flag in one locked block, so only one successful play
            // hides the client.
            const bool launched = withCaches([](SpotifyServiceCaches& caches) {
                return std::exchange(caches.launchedSpotifyForPlayback, false);
            });
            if (launched)
                m_context.desktop.hide();
            co_return;
        }
        // With 3 attempts: failures at 1 and 2 wait 1 s and retry; a failure at 3 waits 1 s, then
        // rethrows that error.
        if (!self)
            throw CancelledError();
        QCoro::Task<> pause = m_context.scheduler.sleep(playRetryPause);
        co_await std::move(pause);
        if (!self)
            throw CancelledError();
        if (attempt >= playAttempts)
            std::rethrow_exception(failure);
    }
}
