/*
 * Loads an album's track list through the Music app. A single-track album is read by persistent
 * ID. Any other album comes from TrackListCache when cached, served at once with one background
 * refresh, or else is fetched by script and stored. Every parsed reply's nonzero database IDs are
 * recorded in the scan state through changeScan.
 */
#include "services/applemusic/MusicAppAlbumTracks.h"

#include "base/Detached.h"
#include "model/MusicServiceError.h"
#include "services/applemusic/AlbumTrackList.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QPointer>

namespace {
// Thrown when the album script gives no reply.
const QString albumUnreadable = QStringLiteral("Couldn't read that album from Apple Music.");
} // namespace

MusicAppAlbumTracks::MusicAppAlbumTracks(MusicAppContext& context, TrackListCache& cache)
    : m_context(context), m_cache(cache) {}

QCoro::Task<QList<AlbumTrack>> MusicAppAlbumTracks::forceLoadTracks(Album album, bool force) {
    // An album with a trackID bypasses the cache entirely, neither reading nor storing it.
    if (album.trackID)
        co_return co_await loadSingleTrack(*album.trackID, force);
    // A hit is served even if the app has changed since, and an empty cached list counts as a hit.
    const std::optional<QList<AlbumTrack>> cached = co_await m_cache.find(album.id);
    if (cached) {
        refreshTracksInBackground(album);
        co_return *cached;
    }
    // Only a miss fetches. A thrown error leaves the cache untouched.
    QList<AlbumTrack> tracks = co_await fetchAlbumTracks(album.title, album.artist, force);
    m_cache.store(album.id, tracks);
    co_return tracks;
}

QCoro::Task<QList<AlbumTrack>> MusicAppAlbumTracks::loadSingleTrack(QString persistentID,
                                                                    bool force) {
    const std::optional<QString> reply = co_await m_context.bridge().runAppleScript(
        MusicAppScripts::singleTrack(persistentID), force);
    const std::optional<ListedTrack> row =
        reply ? parseSingleListedTrack(*reply) : std::optional<ListedTrack>();
    // Both a missing reply and a reply that does not parse as one track end here.
    if (!row)
        throw MusicServiceError::albumUnavailable();
    if (row->databaseID != 0)
        m_context.changeScan([id = row->id, databaseID = row->databaseID](LibraryScanState& scan) {
            scan.databaseIDByPersistentID().insert(id, databaseID);
        });
    co_return QList<AlbumTrack>{row->toAlbumTrack()};
}

QCoro::Task<QList<AlbumTrack>> MusicAppAlbumTracks::fetchAlbumTracks(QString title, QString artist,
                                                                     bool force) {
    const std::optional<QString> reply =
        co_await m_context.bridge().runAppleScript(MusicAppScripts::albumTracks(title), force);
    if (!reply)
        throw MusicServiceError::playbackFailed(albumUnreadable);
    co_return readAlbumReply(*reply, artist);
}

QList<AlbumTrack> MusicAppAlbumTracks::readAlbumReply(const QString& reply, const QString& artist) {
    const QList<ListedTrack> rows = albumRows(parseListedTracks(reply), artist);
    // rows is captured by copy, and only nonzero database IDs are recorded.
    m_context.changeScan([rows](LibraryScanState& scan) {
        for (const ListedTrack& row : rows)
            if (row.databaseID != 0)
                scan.databaseIDByPersistentID().insert(row.id, row.databaseID);
    });
    QList<AlbumTrack> tracks;
    tracks.reserve(rows.size());
    for (const ListedTrack& row : rows)
        tracks.append(row.toAlbumTrack());
    return tracks;
}

void MusicAppAlbumTracks::refreshTracksInBackground(const Album& album) {
    // At most one refresh is started per album ID. The ID is never removed here, so later hits
    // start nothing.
    if (m_refreshingTracks.contains(album.id))
        return;
    m_refreshingTracks.insert(album.id);
    QPointer<QObject> alive(&m_taskContext);
    // The task always passes force as false. alive turns null if m_taskContext is destroyed during
    // the script, and the reply is then dropped without touching this.
    startDetached(&m_taskContext, QStringLiteral("Track list refresh"),
                  [this, alive, album]() -> QCoro::Task<> {
                      const std::optional<QString> reply =
                          co_await m_context.bridge().runAppleScript(
                              MusicAppScripts::albumTracks(album.title), false);
                      if (!reply || !alive)
                          co_return;
                      // Replaces the cached list that was served. A failed script keeps the old
                      // one.
                      m_cache.store(album.id, readAlbumReply(*reply, album.artist));
                  });
}
