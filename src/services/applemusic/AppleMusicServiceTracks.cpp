// An album's tracks: from the cache when it has them (refreshed once in the background), else
// from the Music app.
#include "services/applemusic/AppleMusicService.h"

#include "base/Detached.h"
#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumTrackList.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace {
const QString albumUnreadable = QStringLiteral("Couldn't read that album from Apple Music.");
} // namespace

// Passes force as false, so a plain load never forces the scripts it runs.
QCoro::Task<QList<AlbumTrack>> AppleMusicService::loadTracks(Album album) {
    co_return co_await forceLoadTracks(std::move(album), false);
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::forceLoadTracks(Album album, bool force) {
    // An album with a trackID is a single track: it is read by persistent ID and never read from
    // or stored in tracksByAlbum.
    if (album.trackID)
        co_return co_await loadSingleTrack(*album.trackID, force);
    const std::optional<QList<AlbumTrack>> cached = co_await cachedTracks(album.id);
    // A cache hit is returned at once, even if the Music app has changed since, and a refresh is
    // started beside it. An album cached with an empty list still counts as a hit.
    if (cached) {
        refreshTracksInBackground(album);
        co_return *cached;
    }
    // Only a cache miss reaches here. If the fetch throws, nothing is stored and the error reaches
    // the caller.
    QList<AlbumTrack> tracks = co_await fetchAlbumTracks(album.title, album.artist, force);
    storeTracks(album.id, tracks);
    co_return tracks;
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::loadSingleTrack(QString persistentID,
                                                                  bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::singleTrack(persistentID), force);
    const std::optional<ListedTrack> row =
        reply ? parseSingleListedTrack(*reply) : std::optional<ListedTrack>();
    // Both a missing reply and a reply that does not parse as one track end here.
    if (!row)
        throw MusicServiceError::albumUnavailable();
    // A database ID of 0 means none, so only nonzero IDs are recorded in the scan state.
    if (row->databaseID != 0)
        m_cacheQueue.sync([this, &row] {
            m_caches.scan.databaseIDByPersistentID().insert(row->id, row->databaseID);
        });
    co_return QList<AlbumTrack>{row->toAlbumTrack()};
}

QCoro::Task<std::optional<QList<AlbumTrack>>> AppleMusicService::cachedTracks(QString albumID) {
    // Awaited, not waited for: the first call of a run reads the file. The operands are named
    // because g++ 12 destroys a temporary of a co_await expression twice.
    QCoro::Task<> merged = mergeTrackFile();
    co_await std::move(merged);
    // The lookup runs on the cache queue and returns a copy of the stored list, or none when the
    // album has no entry.
    QFuture<std::optional<QList<AlbumTrack>>> entry = m_cacheQueue.run([this, albumID] {
        const auto found = m_caches.tracksByAlbum.constFind(albumID);
        return found == m_caches.tracksByAlbum.cend() ? std::optional<QList<AlbumTrack>>()
                                                      : std::optional(*found);
    });
    co_return co_await entry;
}

QCoro::Task<QList<AlbumTrack>> AppleMusicService::fetchAlbumTracks(QString title, QString artist,
                                                                   bool force) {
    const std::optional<QString> reply =
        co_await runAppleScript(MusicAppScripts::albumTracks(title), force);
    // Only a missing reply throws. A reply that yields no rows gives an empty list.
    if (!reply)
        throw MusicServiceError::playbackFailed(albumUnreadable);
    co_return readAlbumReply(*reply, artist);
}

QList<AlbumTrack> AppleMusicService::readAlbumReply(const QString& reply, const QString& artist) {
    const QList<ListedTrack> rows = albumRows(parseListedTracks(reply), artist);
    // Even a background refresh records the album's nonzero database IDs in the scan state, on the
    // cache queue.
    m_cacheQueue.sync([this, &rows] {
        for (const ListedTrack& row : rows)
            if (row.databaseID != 0)
                m_caches.scan.databaseIDByPersistentID().insert(row.id, row.databaseID);
    });
    QList<AlbumTrack> tracks;
    tracks.reserve(rows.size());
    for (const ListedTrack& row : rows)
        tracks.append(row.toAlbumTrack());
    return tracks;
}

void AppleMusicService::refreshTracksInBackground(const Album& album) {
    // sync returns the lambda's result, so the test and the insert happen in one queued call and
    // two hits on the same album start one refresh. The ID stays in refreshingTracks, so later
    // hits find it there and start nothing.
    const bool first = m_cacheQueue.sync([this, &album] {
        if (m_caches.refreshingTracks.contains(album.id))
            return false;
        m_caches.refreshingTracks.insert(album.id);
        return true;
    });
    if (!first)
        return;
    QPointer<QObject> alive(&m_taskContext);
    // The task runs detached and always passes force as false. alive turns null if m_taskContext
    // is destroyed while the script runs, and the reply is then dropped without touching this.
    startDetached(&m_taskContext, [this, alive, album]() -> QCoro::Task<> {
        const std::optional<QString> reply =
            co_await runAppleScript(MusicAppScripts::albumTracks(album.title), false);
        if (!reply || !alive)
            co_return;
        // Replaces the entry that was served from the cache. A failed script leaves the old list
        // in place.
        storeTracks(album.id, readAlbumReply(*reply, album.artist));
    });
}

void AppleMusicService::storeTracks(const QString& albumID, QList<AlbumTrack> tracks) {
    // The insert overwrites any earlier list for the album, and each store queues a save of the
    // track file from inside the same queued call.
    m_cacheQueue.sync([this, &albumID, &tracks] {
        m_caches.tracksByAlbum.insert(albumID, std::move(tracks));
        queueTrackFileSave();
    });
}
