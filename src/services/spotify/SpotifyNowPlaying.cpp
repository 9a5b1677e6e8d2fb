/*
 * Asks the Spotify desktop client what it plays and relates that to albums. readSpotifyPlayer asks
 * whether the client runs, then reads its player, and checks after each await that the context's
 * lifetime object still exists. fetchCurrentTrackID and checkAlbumPlaying read the player through
 * it, and album lookups try the shared caches before asking SpotifyAlbumMetadata. An exception
 * from that lookup becomes nothing or false, while exceptions from reading the player reach the
 * caller.
 */
#include "services/spotify/SpotifyNowPlaying.h"

#include "model/MusicServiceError.h"
#include "platform/SpotifyDesktop.h"

#include <QPointer>

SpotifyNowPlaying::SpotifyNowPlaying(SpotifyContext& context, SpotifyAlbumMetadata& metadata)
    : m_context(context), m_metadata(metadata) {}

QCoro::Task<std::optional<SpotifyPlayerState>> SpotifyNowPlaying::readSpotifyPlayer() {
    // The desktop client may answer after this object is gone: then only CancelledError.
    const QPointer<QObject> self = m_context.lifetime();
    QCoro::Task<bool> running = m_context.program().desktop.isRunning();
    const bool isRunning = co_await std::move(running);
    // The check sits between the two client calls, so a gone object never starts the second one.
    if (!self)
        throw CancelledError();
    if (!isRunning)
        co_return std::nullopt;
    QCoro::Task<std::optional<SpotifyPlayerState>> read = m_context.program().desktop.playerState();
    const std::optional<SpotifyPlayerState> player = co_await std::move(read);
    if (!self)
        throw CancelledError();
    co_return player;
}

QCoro::Task<std::optional<QString>> SpotifyNowPlaying::fetchCurrentTrackID() {
    QCoro::Task<std::optional<SpotifyPlayerState>> read = readSpotifyPlayer();
    const std::optional<SpotifyPlayerState> player = co_await std::move(read);
    // A stopped player has no current track, whatever it names.
    if (!player || player->playback == SpotifyPlayerState::Playback::stopped ||
        player->trackURL.isEmpty())
        co_return std::nullopt;
    co_return trackIDFromURI(player->trackURL);
}

QCoro::Task<std::optional<QString>> SpotifyNowPlaying::fetchNowPlayingAlbumID() {
    QCoro::Task<std::optional<QString>> current = fetchCurrentTrackID();
    const std::optional<QString> trackID = co_await std::move(current);
    if (!trackID)
        co_return std::nullopt;
    // Only the track-to-album cache is consulted here; a miss goes to the metadata service.
    const std::optional<QString> cached = m_context.withCaches([&](SpotifyServiceCaches& caches) {
        return caches.albumIDByTrackID.contains(*trackID)
                   ? std::optional(caches.albumIDByTrackID.value(*trackID))
                   : std::nullopt;
    });
    if (cached)
        co_return cached;
    try {
        QCoro::Task<std::optional<QString>> lookUp = m_metadata.albumIDForTrack(*trackID);
        const std::optional<QString> albumID = co_await std::move(lookUp);
        co_return albumID;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> SpotifyNowPlaying::checkAlbumPlaying(Album album) {
    QCoro::Task<std::optional<SpotifyPlayerState>> read = readSpotifyPlayer();
    const std::optional<SpotifyPlayerState> player = co_await std::move(read);
    // A paused or stopped player never counts as playing the album.
    if (!player || player->playback != SpotifyPlayerState::Playback::playing)
        co_return false;
    const std::optional<QString> trackID = trackIDFromURI(player->trackURL);
    if (!trackID)
        co_return false;
    // An album bound to one track matches by that track alone, with no cache or lookup.
    if (album.trackID)
        co_return *trackID == *album.trackID;
    const std::optional<bool> known = m_context.withCaches([&](SpotifyServiceCaches& caches) {
        // The album's cached track list can only answer yes. The track-to-album map answers yes or
        // no, and when neither knows the track, the metadata service decides.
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
        QCoro::Task<std::optional<QString>> lookUp = m_metadata.albumIDForTrack(*trackID);
        const std::optional<QString> albumID = co_await std::move(lookUp);
        // A lookup that finds no album compares nothing with the ID, which is false.
        co_return albumID == album.id;
    } catch (const std::exception&) {
        co_return false;
    }
}
