#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "services/spotify/SpotifyAlbumDetails.h"
#include "services/spotify/SpotifyContext.h"
#include "services/spotify/SpotifyMetadata.h"

#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// Albums and tracks from Spotify's extended-metadata service, and the album cache: the albums read
// so far with their tracks, and which album each known track belongs to.
class SpotifyAlbumMetadata {
public:
    explicit SpotifyAlbumMetadata(SpotifyContext& context);

    // The album's tracks, or the single track that stands for it; from the cache when known.
    QCoro::Task<QList<AlbumTrack>> loadTracks(Album album);

    // The metadata of `uris` of `kind`, a batch at a time.
    QCoro::Task<QList<MetadataEntity>> fetchExtendedMetadata(QStringList uris, int kind);
    // The albums of `albumURIs`, with their tracks also when the album names them only by ID.
    QCoro::Task<QList<SpotifyAlbumDetails>> fetchAlbumDetails(QStringList albumURIs);
    QCoro::Task<QList<AlbumTrack>> fetchTracks(QStringList trackURIs);
    // The album of a track, remembered for the next time.
    QCoro::Task<std::optional<QString>> albumIDForTrack(QString trackID);
    void cacheAlbumDetails(const SpotifyAlbumDetails& details);

private:
    SpotifyContext& m_context;
};
