// Playlists and loved tracks.
#include "services/applemusic/AppleMusicService.h"

#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumPaging.h"
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/MusicAppScripts.h"

QCoro::Task<AlbumPage> AppleMusicService::loadTrackSourcePage(QString script,
                                                              QString failureMessage, qint64 offset,
                                                              qint64 limit) {
    // A closed Music app and a failed script both throw the message passed in by the caller.
    if (!isMusicRunning())
        throw MusicServiceError::sourceUnavailable(failureMessage);
    const std::optional<QString> reply = co_await runAppleScript(std::move(script), false);
    if (!reply)
        throw MusicServiceError::sourceUnavailable(failureMessage);
    const QList<Album> albums = parseTrackAlbums(*reply);
    // Each album's track ID is added to the per-album lists under the album's grouping key, once
    // only, so repeated pages don't duplicate it.
    m_cacheQueue.sync([this, &albums] {
        QHash<QString, QStringList>& known = m_caches.scan.trackIDsByAlbum();
        for (const Album& album : albums) {
            QStringList& ids = known[album.groupingKey];
            if (!ids.contains(*album.trackID))
                ids.append(*album.trackID);
        }
    });
    // The whole source is parsed on every call; the page and its more flag are both taken from
    // that full list.
    co_return pageWithMoreFlag(albumPage(albums, offset, limit), offset, albums.size());
}

QCoro::Task<QList<UserPlaylist>> AppleMusicService::loadPlaylists() {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::playlists(), true);
    // A missing reply throws instead of giving an empty list of playlists.
    if (!reply)
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("Couldn't read your playlists from Apple Music."));
    co_return parsePlaylists(*reply);
}
