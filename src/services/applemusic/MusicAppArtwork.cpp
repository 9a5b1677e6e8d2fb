/*
 * Finds an album's cover by trying its tracks' artwork one by one until one decodes. loadArtwork
 * picks the tracks: a single-track card's own ID, else the track IDs the scan recorded for the
 * album, else a list fetched from the Music app for this call only. artworkOfTracks reads the
 * known database IDs in one block on the cache queue, then tries each track; decodeArtwork runs
 * one script and scales its data off the calling thread.
 */
#include "services/applemusic/MusicAppArtwork.h"

#include "model/MusicServiceError.h"
#include "services/applemusic/ArtworkThumbnail.h"
#include "services/applemusic/MusicAppScripts.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
const QString musicNotRunning = QStringLiteral("Music isn't running.");
} // namespace

MusicAppArtwork::MusicAppArtwork(MusicAppContext& context, MusicAppAlbumTracks& tracks)
    : m_context(context), m_tracks(tracks) {}

QCoro::Task<std::optional<QImage>> MusicAppArtwork::loadArtwork(Album album, int size) {
    // Every script of a cover needs the Music app running; the caller may stop asking.
    if (!m_context.bridge().isMusicRunning())
        throw MusicServiceError::sourceUnavailable(musicNotRunning);
    const int maxPixelSize = artworkDecodeSize(size);
    // A single-track card skips the scan: its script looks in the library and then in every
    // playlist.
    if (album.trackID)
        co_return co_await decodeArtwork(
            MusicAppScripts::artworkByPersistentIDWithFallback(*album.trackID), maxPixelSize);
    // Yields a copy of the album's recorded track IDs, empty when the scan holds none for it.
    QFuture<QStringList> known = m_context.withScan(
        [id = album.id](const LibraryScanState& scan) { return scan.trackIDsByAlbum().value(id); });
    QStringList ids = co_await known;
    if (ids.isEmpty()) {
        // Not cached: the list serves this cover only.
        QList<AlbumTrack> tracks;
        try {
            // With force off the fetch never starts the Music app; any failure of it gives no
            // cover rather than an error.
            tracks = co_await m_tracks.fetchAlbumTracks(album.title, album.artist, false);
        } catch (...) {
            co_return std::nullopt;
        }
        for (const AlbumTrack& track : tracks)
            ids.append(track.id);
    }
    co_return co_await artworkOfTracks(std::move(ids), maxPixelSize);
}

QCoro::Task<std::optional<QImage>> MusicAppArtwork::artworkOfTracks(QStringList persistentIDs,
                                                                    int maxPixelSize) {
    QFuture<QHash<QString, qint64>> knownDatabaseIDs =
        m_context.withScan([persistentIDs](const LibraryScanState& scan) {
            QHash<QString, qint64> found;
            const QHash<QString, qint64>& known = scan.databaseIDByPersistentID();
            for (const QString& id : persistentIDs)
                if (const auto databaseID = known.constFind(id); databaseID != known.cend())
                    found.insert(id, *databaseID);
            return found;
        });
    const QHash<QString, qint64> databaseIDs = co_await knownDatabaseIDs;
    for (const QString& id : persistentIDs) {
        // If the Music app quits midway, the remaining IDs run no script and the result is none.
        if (!m_context.bridge().isMusicRunning())
            continue;
        const auto databaseID = databaseIDs.constFind(id);
        // A database ID found by the scan picks the track directly; otherwise the library is
        // searched by persistent ID, without the playlist fallback.
        const QString script = databaseID != databaseIDs.cend()
                                   ? MusicAppScripts::artworkByDatabaseID(*databaseID)
                                   : MusicAppScripts::artworkByPersistentID(id);
        std::optional<QImage> image = co_await decodeArtwork(script, maxPixelSize);
        if (image)
            co_return image;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QImage>> MusicAppArtwork::decodeArtwork(QString script,
                                                                  int maxPixelSize) {
    // Runs on the script host's threads like every script; a failure is no cover, not logged.
    const ScriptOutcome<QByteArray> data =
        co_await m_context.bridge().runDataScript(std::move(script));
    // A failed script and empty data, as from a track without artwork, both give none, so
    // artworkOfTracks moves on to the next ID.
    if (!data.ok() || data.value().isEmpty())
        co_return std::nullopt;
    // Decoding and scaling run on Qt's global thread pool, keeping that work off the calling
    // task's thread.
    QFuture<std::optional<QImage>> thumbnail =
        QtConcurrent::run(artworkThumbnail, data.value(), maxPixelSize);
    co_return co_await thumbnail;
}
