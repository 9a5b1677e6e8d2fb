#pragma once

#include "model/AlbumTrack.h"
#include "model/ArtworkImage.h"
#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/SpotifyAlbumDetails.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Reading Spotify's extended-metadata payloads: plain functions over the wire codec.

// Extension kinds of the metadata service.
inline constexpr int albumMetadataKind = 9;
inline constexpr int trackMetadataKind = 10;
// The most URIs one metadata request carries.
inline constexpr qsizetype metadataBatchSize = 50;

// The signed value of a zig-zag encoded varint.
qint64 zigZagDecode(quint64 value);

// The 22-character base-62 form of a 16-byte identifier; nothing for any other length.
std::optional<QString> base62ID(QByteArrayView bytes);

// The track ID in "spotify:track:<id>" or a web link ".../track/<id>?..."; white space around
// the text is ignored.
std::optional<QString> trackIDFromURI(const QString& text);

// The body of one metadata request: an entity request for each URI, all of one kind.
QByteArray extendedMetadataRequest(const QStringList& uris, int kind);

struct MetadataEntity {
    QString uri;
    QByteArray payload;
};
// The entities of a metadata reply in reply order; unreadable entities are left out. Throws
// ProtobufWireError when the reply itself does not parse.
QList<MetadataEntity> readExtendedMetadataReply(const QByteArray& reply);

// The cover images of an album payload, in payload order, as URLs on `imageOrigin`.
QList<ArtworkImage> parseArtworkImages(const ProtobufMessage& album, const QUrl& imageOrigin);

// A track payload as a track; nothing without an ID in `uri` or without a title.
std::optional<AlbumTrack> parseTrack(const ProtobufMessage& track, const QString& uri);

// The base-62 ID of a track payload's album, when the payload names one.
std::optional<QString> albumIDOfTrack(const ProtobufMessage& track);

// An album payload with its tracks; nothing without a name.
std::optional<SpotifyAlbumDetails> parseAlbum(const ProtobufMessage& album, const QString& uri,
                                              const QUrl& imageOrigin);

// Tracks by disc, then track number; equal keys keep their order.
void sortTracks(QList<AlbumTrack>& tracks);

// The albums of album payloads, in entity order; a payload that does not parse, or has no name,
// is left out.
QList<SpotifyAlbumDetails> readAlbums(const QList<MetadataEntity>& entities,
                                      const QUrl& imageOrigin);
// The tracks of track payloads, sorted; a payload that does not parse, or is no track, is left out.
QList<AlbumTrack> readTracks(const QList<MetadataEntity>& entities);

struct TrackOfAlbum {
    AlbumTrack track;
    QString albumID;
};
// For each of `uris` in turn whose track payload is among `entities` and names its album: the
// track with that album's ID.
QList<TrackOfAlbum> readTracksWithAlbums(const QList<MetadataEntity>& entities,
                                         const QStringList& uris);
// The album ID that the first entity's track payload names.
std::optional<QString> readAlbumIDOfTrack(const QList<MetadataEntity>& entities);

// The text after `prefix`, or the whole text when it lacks the prefix.
QString withoutPrefix(const QString& text, QLatin1StringView prefix);
