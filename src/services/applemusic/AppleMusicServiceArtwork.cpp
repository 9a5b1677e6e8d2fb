// Artwork: the first of an album's tracks whose cover decodes.
#include "services/applemusic/AppleMusicService.h"

#include "services/applemusic/ArtworkThumbnail.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

QCoro::Task<std::optional<QImage>> AppleMusicService::loadArtwork(Album album, int size) {
    // The requested display size becomes the pixel bound used when decoding.
    const int maxPixelSize = artworkDecodeSize(size);
    // An album that stands for a single track has its own track ID, so one script asks for that
    // track's cover and no track list is needed.
    if (album.trackID) {
        if (!isMusicRunning())
            co_return std::nullopt;
        co_return co_await decodeArtwork(
            MusicAppScripts::artworkByPersistentIDWithFallback(*album.trackID), maxPixelSize);
    }
    // Otherwise the track IDs come from the scan's per-album lists; when the album has none, its
    // tracks are fetched by title and artist.
    QStringList ids = knownTrackIDs(album.id);
    if (ids.isEmpty()) {
        // Not cached: the list serves this cover only.
        QList<AlbumTrack> tracks;
        // Any failure while fetching the list means no cover, not an error for the caller.
        try {
            tracks = co_await fetchAlbumTracks(album.title, album.artist, false);
        } catch (...) {
            co_return std::nullopt;
        }
        for (const AlbumTrack& track : tracks)
            ids.append(track.id);
    }
    co_return co_await artworkOfTracks(std::move(ids), maxPixelSize);
}

QCoro::Task<std::optional<QImage>> AppleMusicService::artworkOfTracks(QStringList persistentIDs,
                                                                      int maxPixelSize) {
    // Database IDs are looked up in one block on the cache queue, so the loop below runs its
    // scripts without holding that queue.
    const QHash<QString, qint64> databaseIDs = m_cacheQueue.sync([this, &persistentIDs] {
        QHash<QString, qint64> found;
        const QHash<QString, qint64>& known = m_caches.scan.databaseIDByPersistentID();
        for (const QString& id : persistentIDs)
            if (const auto databaseID = known.constFind(id); databaseID != known.cend())
                found.insert(id, *databaseID);
        return found;
    });
    // Tracks are tried in turn until one decodes; if the Music app quits partway, the remaining
    // tracks are passed over without running scripts.
    for (const QString& id : persistentIDs) {
        if (!isMusicRunning())
            continue;
        const auto databaseID = databaseIDs.constFind(id);
        // A known database ID selects the script by that ID; otherwise the persistent ID is used.
        const QString script = databaseID != databaseIDs.cend()
                                   ? MusicAppScripts::artworkByDatabaseID(*databaseID)
                                   : MusicAppScripts::artworkByPersistentID(id);
        std::optional<QImage> image = co_await decodeArtwork(script, maxPixelSize);
        if (image)
            co_return image;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QImage>> AppleMusicService::decodeArtwork(QString script,
                                                                    int maxPixelSize) {
    // Runs on the script host's threads like every script; a failure is no cover, not logged.
    const ScriptOutcome<QByteArray> data =
        co_await m_scripts.runData(std::move(script), AppLaunch::never);
    // A failed script and empty data both count as no cover.
    if (!data.ok() || data.value().isEmpty())
        co_return std::nullopt;
    // Decoding and scaling run on Qt's global thread pool, so they don't block the thread that
    // awaits them.
    QFuture<std::optional<QImage>> thumbnail =
        QtConcurrent::run(artworkThumbnail, data.value(), maxPixelSize);
    co_return co_await thumbnail;
}
