/*
 * Fetches Spotify album and track metadata through the extended-metadata endpoint and fills the
 * shared caches. Requests go out in batches, one at a time, and each reply, as well as the
 * gathered entities, is decoded through readInBackground. fetchExtendedMetadata, fetchAlbumDetails
 * and albumIDForTrack check the QPointer to the context's lifetime object after their awaits. They
 * throw CancelledError once it is gone.
 */
#include "services/spotify/SpotifyAlbumMetadata.h"

#include "model/MusicServiceError.h"
#include "services/spotify/BackgroundRead.h"
#include "services/spotify/SpotifyCollection.h"

#include <QPointer>

namespace {

const QByteArray protobufType = "application/x-protobuf";

} // namespace

SpotifyAlbumMetadata::SpotifyAlbumMetadata(SpotifyContext& context) : m_context(context) {}

QCoro::Task<QList<MetadataEntity>> SpotifyAlbumMetadata::fetchExtendedMetadata(QStringList uris,
                                                                               int kind) {
    const QPointer<QObject> self = m_context.lifetime();
    QList<MetadataEntity> entities;
    // One batch after the other, never in parallel.
    for (qsizetype start = 0; start < uris.size(); start += metadataBatchSize) {
        QCoro::Task<QByteArray> request = m_context.web().sendWebRequest(
            QStringLiteral("/extended-metadata/v0/extended-metadata"), "POST",
            extendedMetadataRequest(uris.mid(start, metadataBatchSize), kind), protobufType,
            protobufType);
        const QByteArray reply = co_await std::move(request);
        QCoro::Task<QList<MetadataEntity>> reading =
            readInBackground(readExtendedMetadataReply, reply);
        // Entities accumulate batch by batch in request order; a failed request or reading throws
        // out of the loop, and the earlier batches are dropped with it.
        entities.append(co_await std::move(reading));
        if (!self)
            throw CancelledError();
    }
    co_return entities;
}

QCoro::Task<QList<SpotifyAlbumDetails>>
SpotifyAlbumMetadata::fetchAlbumDetails(QStringList albumURIs) {
    const QPointer<QObject> self = m_context.lifetime();
    QCoro::Task<QList<MetadataEntity>> fetch = fetchExtendedMetadata(albumURIs, albumMetadataKind);
    const QList<MetadataEntity> entities = co_await std::move(fetch);
    QCoro::Task<QList<SpotifyAlbumDetails>> reading =
        readInBackground(readAlbums, entities, m_context.configuration().imageOrigin);
    QList<SpotifyAlbumDetails> albums = co_await std::move(reading);
    if (!self)
        throw CancelledError();
    for (SpotifyAlbumDetails& details : albums) {
        // Only albums that have no tracks but do name track IDs need the second fetch.
        if (!details.tracks.isEmpty() || details.trackIDs.isEmpty())
            continue;
        // The album names its tracks only by ID: their metadata comes separately.
        QStringList trackURIs;
        for (const QString& id : std::as_const(details.trackIDs))
            trackURIs.append(trackURIPrefix + id);
        // A failed track fetch leaves this album as it was, and the loop goes on with the next
        // album.
        try {
            QCoro::Task<QList<AlbumTrack>> completion = fetchTracks(trackURIs);
            const QList<AlbumTrack> tracks = co_await std::move(completion);
            if (!tracks.isEmpty())
                details.tracks = tracks;
        } catch (const CancelledError&) {
            throw; // not an album without tracks
        } catch (const std::exception&) {
            // The album stays without tracks.
        }
        if (!self)
            throw CancelledError();
    }
    co_return albums;
}

// Turns track URIs into album tracks in two steps: the batched metadata fetch, then decoding with
// readTracks through readInBackground.
QCoro::Task<QList<AlbumTrack>> SpotifyAlbumMetadata::fetchTracks(QStringList trackURIs) {
    QCoro::Task<QList<MetadataEntity>> fetch = fetchExtendedMetadata(trackURIs, trackMetadataKind);
    const QList<MetadataEntity> entities = co_await std::move(fetch);
    QCoro::Task<QList<AlbumTrack>> reading = readInBackground(readTracks, entities);
    const QList<AlbumTrack> tracks = co_await std::move(reading);
    co_return tracks;
}

void SpotifyAlbumMetadata::cacheAlbumDetails(const SpotifyAlbumDetails& details) {
    // Three caches are filled together: the album's details, each track's album, and the album's
    // track IDs in the order of its tracks. A repeated ID replaces the earlier entry.
    m_context.withCaches([&](SpotifyServiceCaches& caches) {
        const QString& albumID = details.album.id;
        caches.albumCache.insert(albumID, details);
        QStringList trackIDs;
        for (const AlbumTrack& track : details.tracks) {
            trackIDs.append(track.id);
            caches.albumIDByTrackID.insert(track.id, albumID);
        }
        caches.trackIDsByAlbum.insert(albumID, trackIDs);
    });
}

QCoro::Task<QList<AlbumTrack>> SpotifyAlbumMetadata::loadTracks(Album album) {
    // An album that stands for one track is loaded as that track alone, without the album cache.
    if (album.trackID) {
        QCoro::Task<QList<AlbumTrack>> fetch = fetchTracks({trackURIPrefix + *album.trackID});
        const QList<AlbumTrack> tracks = co_await std::move(fetch);
        if (tracks.isEmpty())
            throw MusicServiceError::albumUnavailable();
        co_return QList<AlbumTrack>{tracks.constFirst()};
    }
    // A cached album answers without a request, even when its list of tracks is empty.
    if (const std::optional<QList<AlbumTrack>> cached = m_context.withCaches(
            [&](SpotifyServiceCaches& caches) -> std::optional<QList<AlbumTrack>> {
                const auto found = caches.albumCache.constFind(album.id);
                if (found == caches.albumCache.cend())
                    return std::nullopt;
                return found->tracks;
            }))
        co_return *cached;
    QCoro::Task<QList<SpotifyAlbumDetails>> fetch = fetchAlbumDetails({albumURIPrefix + album.id});
    const QList<SpotifyAlbumDetails> fetched = co_await std::move(fetch);
    // An album the service returns nothing for counts as unavailable; otherwise only the first of
    // the results is cached and returned.
    if (fetched.isEmpty())
        throw MusicServiceError::albumUnavailable();
    cacheAlbumDetails(fetched.constFirst());
    co_return fetched.constFirst().tracks;
}

QCoro::Task<std::optional<QString>> SpotifyAlbumMetadata::albumIDForTrack(QString trackID) {
    const QPointer<QObject> self = m_context.lifetime();
    // The track is asked for alone, with the track kind of metadata.
    QCoro::Task<QList<MetadataEntity>> fetch =
        fetchExtendedMetadata({trackURIPrefix + trackID}, trackMetadataKind);
    const QList<MetadataEntity> entities = co_await std::move(fetch);
    QCoro::Task<std::optional<QString>> reading = readInBackground(readAlbumIDOfTrack, entities);
    const std::optional<QString> albumID = co_await std::move(reading);
    if (!self)
        throw CancelledError();
    // Only a found album is cached; a track without one is asked for again next time.
    if (albumID)
        m_context.withCaches([&](SpotifyServiceCaches& caches) {
            caches.albumIDByTrackID.insert(trackID, *albumID);
        });
    co_return albumID;
}
