// Now playing and the album-playing check.
#include "services/applemusic/AppleMusicService.h"

#include "services/applemusic/MusicAppScripts.h"
#include "services/applemusic/NowPlaying.h"

// The album's track IDs as recorded by the scan or by track-source pages; empty when the album has
// none.
QStringList AppleMusicService::knownTrackIDs(const QString& albumID) {
    return m_cacheQueue.sync(
        [this, &albumID] { return m_caches.scan.trackIDsByAlbum().value(albumID); });
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchNowPlayingAlbumID() {
    // With the Music app closed, no script runs and there is no answer.
    if (!isMusicRunning())
        co_return std::nullopt;
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::nowPlaying(), false);
    if (!reply)
        co_return std::nullopt;
    // The reply is matched against the scanned albums only when the scan has a library; otherwise
    // an empty list is passed.
    const QList<Album> library = m_cacheQueue.sync(
        [this] { return m_caches.scan.hasLibrary() ? m_caches.scan.albums() : QList<Album>(); });
    co_return nowPlayingAlbumID(*reply, library);
}

QCoro::Task<std::optional<QString>> AppleMusicService::fetchCurrentTrackID() {
    if (!isMusicRunning())
        co_return std::nullopt;
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::currentTrack(), false);
    if (!reply || reply->isEmpty())
        co_return std::nullopt;
    co_return *reply;
}

QCoro::Task<bool> AppleMusicService::checkAlbumPlaying(Album album) {
    if (!isMusicRunning())
        co_return false;
    // A single-track album is playing when the current track is that album's track.
    if (album.trackID) {
        const std::optional<QString> current = co_await fetchCurrentTrackID();
        co_return current == album.trackID;
    }
    // Otherwise the playing state is matched against the album and its known track IDs; no reply
    // means not playing.
    const QStringList known = knownTrackIDs(album.id);
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::playingState(), false);
    co_return reply&& playingStateShowsAlbum(*reply, album, known);
}
