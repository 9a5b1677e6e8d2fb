/*
 * Builds Spotify extended-metadata requests and turns their protobuf replies into the program's
 * albums and tracks. extendedMetadataRequest writes one entity request per URI, and
 * readExtendedMetadataReply unwraps each entity of a reply into its URI and payload. readAlbums,
 * readTracks, readTracksWithAlbums and readAlbumIDOfTrack then parse those payloads through
 * parseAlbum, parseTrack and albumIDOfTrack. Binary identifiers become 22-character base-62 IDs
 * through base62ID, and server text is cut to longestServerName. A payload that does not parse is
 * dropped, but a whole reply that does not parse throws ProtobufWireError.
 */
#include "services/spotify/SpotifyMetadata.h"

#include "base/ServerText.h"
#include "services/spotify/ProtobufWireError.h"
#include "services/spotify/ProtobufWriting.h"

#include <QHash>
#include <algorithm>

namespace {

const QLatin1StringView trackPrefix("spotify:track:");

// The first field `number` when it is length-delimited.
std::optional<QByteArrayView> firstPayload(const ProtobufMessage& message, qint64 number) {
    for (const ProtobufField& field : message.fields())
        if (field.number() == number)
            return field.bytes();
    return std::nullopt;
}

std::optional<QString> utf8Text(QByteArrayView bytes) {
    // Invalid UTF-8 gives nothing rather than a text with replacement characters, so callers skip
    // such names and URIs.
    if (!bytes.isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<qint64> signedField(const ProtobufMessage& message, qint64 number) {
    // The varint is read as zig-zag: a raw 5 decodes to -3, and a raw 6 decodes to 3.
    if (const std::optional<quint64> value = message.varintField(number))
        return zigZagDecode(*value);
    return std::nullopt;
}

// Field 2 of each artist message, joined.
QString artistNames(const ProtobufMessage& message, qint64 number) {
    QStringList names;
    for (const ProtobufMessage& artist : message.messageFields(number))
        if (const std::optional<QByteArrayView> name = firstPayload(artist, 2))
            if (const std::optional<QString> text = utf8Text(*name))
                names.append(*text);
    // Names that are not valid UTF-8 are skipped, and the joined list, such as "A, B", is cut as a
    // whole to longestServerName.
    return cutServerText(names.join(QStringLiteral(", ")), longestServerName);
}

qint64 durationSeconds(const ProtobufMessage& track) {
    // Field 7 is taken as milliseconds. 215999 gives 215 after integer division, a missing field
    // gives 0, and a negative result is clamped to 0.
    return std::max<qint64>(0, signedField(track, 7).value_or(0) / 1000);
}

} // namespace

qint64 zigZagDecode(quint64 value) {
    // The low bit is the sign: -(value & 1) is all ones for odd values, so the XOR inverts the
    // shifted value. 1 gives 0 ^ -1 = -1, and 4 gives 2 ^ 0 = 2.
    return qint64(value >> 1) ^ -qint64(value & 1);
}

std::optional<QString> base62ID(QByteArrayView bytes) {
    static constexpr char alphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 62^22 > 2^128, so every identifier has exactly 22 digits, leading zeros included.
    static constexpr int length = 22;
    // Ten digits at a time: 62^10 fits in 64 bits, so only two 128-bit divisions are needed.
    static constexpr quint64 tenDigits = 839299365868340224ULL; // 62^10
    // Only exactly 128 bits are accepted.
    if (bytes.size() != 16)
        return std::nullopt;
    unsigned __int128 number = 0;
    // The bytes are read big-endian, so the first byte ends up most significant.
    for (const char byte : bytes)
        number = (number << 8) | static_cast<unsigned char>(byte);
    // The text is prefilled with '0', so a small number keeps its leading zeros.
    QString id(length, QLatin1Char('0'));
    QChar* digit = id.data() + length;
    // The digits are written from the right in groups of ten. The first two groups are remainders
    // modulo 62^10, and the third is what is left, below 62^2 because 2^128 / 62^20 is about 483.
    for (int group = 0; group < 3; ++group) {
        quint64 part = group < 2 ? quint64(number % tenDigits) : quint64(number);
        number /= tenDigits;
        // The guard stops at the start of the text, so the third group writes only the 21st and
        // 22nd characters from the right.
        for (int i = 0; i < 10 && digit != id.data(); ++i) {
            *--digit = QLatin1Char(alphabet[part % 62]);
            part /= 62;
        }
    }
    return id;
}

std::optional<QString> trackIDFromURI(const QString& text) {
    // The URI form is found anywhere in the text, and everything after the prefix becomes the ID,
    // with no check of its length or characters.
    const QString trimmed = text.trimmed();
    if (const qsizetype at = trimmed.indexOf(trackPrefix); at >= 0)
        return trimmed.mid(at + trackPrefix.size());
    const QLatin1StringView linkPath("/track/");
    const qsizetype at = trimmed.indexOf(linkPath);
    if (at < 0)
        return std::nullopt;
    // For a web link, the text after /track/ up to the first '?' is the ID: ".../track/abc?si=1"
    // gives "abc".
    const QStringList pieces =
        trimmed.mid(at + linkPath.size()).split(QLatin1Char('?'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.constFirst();
}

QByteArray extendedMetadataRequest(const QStringList& uris, int kind) {
    QByteArray query;
    // 1 << 3 is the protobuf tag of field 1 with varint wire type 0. The query is therefore field
    // 1 set to the kind, written once and shared by every entity.
    query.append(char(1 << 3));
    appendProtobufVarint(query, quint64(kind));
    QByteArray body;
    for (const QString& uri : uris) {
        QByteArray entity;
        appendProtobufStringField(entity, 1, uri);
        appendProtobufBytesField(entity, 2, query);
        // Each entity nests the URI as field 1 and the query as field 2, and goes into the body as
        // field 2.
        appendProtobufBytesField(body, 2, entity);
    }
    return body;
}

QList<MetadataEntity> readExtendedMetadataReply(const QByteArray& reply) {
    QList<MetadataEntity> entities;
    // This parse is not guarded, so a broken reply throws to the caller while broken entities
    // below are only skipped.
    const ProtobufMessage message = ProtobufMessage::parse(reply);
    for (const ProtobufMessage& extension : message.messageFields(2)) {
        for (const ProtobufMessage& entity : extension.messageFields(3)) {
            const std::optional<QByteArrayView> uriBytes = firstPayload(entity, 2);
            const std::optional<QString> uri = uriBytes ? utf8Text(*uriBytes) : std::nullopt;
            if (!uri)
                continue;
            const std::optional<QByteArray> wrapper = entity.bytesField(3);
            if (!wrapper)
                continue;
            // The payload is field 2 of the message in field 3. A wrapper that does not parse, or
            // lacks field 2, drops only that entity.
            try {
                if (std::optional<QByteArray> payload =
                        ProtobufMessage::parse(*wrapper).bytesField(2))
                    entities.append({*uri, std::move(*payload)});
            } catch (const ProtobufWireError&) {
            }
        }
    }
    return entities;
}

QList<ArtworkImage> parseArtworkImages(const ProtobufMessage& album, const QUrl& imageOrigin) {
    // Images come from field 1 of every group in field 17. Only when those yield none are the
    // images of field 9 used, so the two sources are never merged.
    QList<ProtobufMessage> candidates;
    for (const ProtobufMessage& group : album.messageFields(17))
        candidates.append(group.messageFields(1));
    if (candidates.isEmpty())
        candidates = album.messageFields(9);
    QList<ArtworkImage> images;
    const QString origin = imageOrigin.toString(QUrl::FullyEncoded);
    for (const ProtobufMessage& image : candidates) {
        const std::optional<QByteArrayView> file = firstPayload(image, 1);
        if (!file || file->isEmpty())
            continue;
        // The path is the file ID's bytes in lowercase hex: bytes 0xAB 0x01 give origin +
        // "/image/ab01".
        const QUrl url(origin + QStringLiteral("/image/") +
                       QString::fromLatin1(file->toByteArray().toHex()));
        if (!url.isValid())
            continue;
        // The width comes from field 3, zig-zag decoded, and is 0 when the field is missing.
        images.append({signedField(image, 3).value_or(0), url});
    }
    return images;
}

std::optional<AlbumTrack> parseTrack(const ProtobufMessage& track, const QString& uri) {
    // The ID comes from the entity's URI, not from the payload.
    const std::optional<QString> id = trackIDFromURI(uri);
    if (!id)
        return std::nullopt;
    const std::optional<QString> title = track.stringField(2);
    if (!title || title->isEmpty())
        return std::nullopt;
    // A missing track number becomes 0, so such tracks sort first, and a missing disc number
    // counts as disc 1.
    return AlbumTrack{.id = *id,
                      .title = cutServerText(*title, longestServerName),
                      .artist = artistNames(track, 4),
                      .durationSeconds = durationSeconds(track),
                      .trackNumber = signedField(track, 5).value_or(0),
                      .discNumber = signedField(track, 6).value_or(1),
                      .databaseID = std::nullopt};
}

std::optional<QString> albumIDOfTrack(const ProtobufMessage& track) {
    // The album message is field 3, and its gid is field 1 inside it. A nested message that does
    // not parse yields nothing rather than throwing.
    const std::optional<QByteArrayView> album = firstPayload(track, 3);
    if (!album)
        return std::nullopt;
    try {
        const std::optional<QByteArray> gid =
            ProtobufMessage::parse(album->toByteArray()).bytesField(1);
        return gid ? base62ID(*gid) : std::nullopt;
    } catch (const ProtobufWireError&) {
        return std::nullopt;
    }
}

void sortTracks(QList<AlbumTrack>& tracks) {
    // Pairs compare by disc first, then by track. The stable sort keeps payload order for equal
    // pairs, such as two tracks both on disc 1 with number 0.
    std::stable_sort(tracks.begin(), tracks.end(), [](const AlbumTrack& a, const AlbumTrack& b) {
        return std::pair(a.discNumber, a.trackNumber) < std::pair(b.discNumber, b.trackNumber);
    });
}

namespace {

std::optional<ProtobufMessage> parsedPayload(const QByteArray& payload) {
    try {
        return ProtobufMessage::parse(payload);
    } catch (const ProtobufWireError&) {
        return std::nullopt;
    }
}

} // namespace

QList<SpotifyAlbumDetails> readAlbums(const QList<MetadataEntity>& entities,
                                      const QUrl& imageOrigin) {
    QList<SpotifyAlbumDetails> albums;
    for (const MetadataEntity& entity : entities) {
        const std::optional<ProtobufMessage> message = parsedPayload(entity.payload);
        if (std::optional<SpotifyAlbumDetails> details =
                message ? parseAlbum(*message, entity.uri, imageOrigin) : std::nullopt)
            albums.append(std::move(*details));
    }
    return albums;
}

QList<AlbumTrack> readTracks(const QList<MetadataEntity>& entities) {
    QList<AlbumTrack> tracks;
    for (const MetadataEntity& entity : entities) {
        const std::optional<ProtobufMessage> message = parsedPayload(entity.payload);
        if (const std::optional<AlbumTrack> track =
                message ? parseTrack(*message, entity.uri) : std::nullopt)
            tracks.append(*track);
    }
    sortTracks(tracks);
    return tracks;
}

QList<TrackOfAlbum> readTracksWithAlbums(const QList<MetadataEntity>& entities,
                                         const QStringList& uris) {
    // Entities are indexed by URI, so a later entity with the same URI replaces an earlier one's
    // payload.
    QHash<QString, QByteArray> payloads;
    for (const MetadataEntity& entity : entities)
        payloads.insert(entity.uri, entity.payload);
    QList<TrackOfAlbum> tracks;
    for (const QString& uri : uris) {
        const auto payload = payloads.constFind(uri);
        const std::optional<ProtobufMessage> message =
            payload != payloads.cend() ? parsedPayload(*payload) : std::nullopt;
        const std::optional<AlbumTrack> track = message ? parseTrack(*message, uri) : std::nullopt;
        // The album ID is read from the same parsed message as the track, and both must succeed
        // for a URI to produce an entry.
        if (const std::optional<QString> albumID = track ? albumIDOfTrack(*message) : std::nullopt)
            tracks.append({*track, *albumID});
    }
    return tracks;
}

std::optional<QString> readAlbumIDOfTrack(const QList<MetadataEntity>& entities) {
    // Only the first entity is read, and any others are ignored.
    if (entities.isEmpty())
        return std::nullopt;
    const std::optional<ProtobufMessage> message = parsedPayload(entities.constFirst().payload);
    return message ? albumIDOfTrack(*message) : std::nullopt;
}

QString withoutPrefix(const QString& text, QLatin1StringView prefix) {
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

std::optional<SpotifyAlbumDetails> parseAlbum(const ProtobufMessage& album, const QString& uri,
                                              const QUrl& imageOrigin) {
    const std::optional<QString> name = album.stringField(2);
    if (!name || name->isEmpty())
        return std::nullopt;
    SpotifyAlbumDetails details;
    // A URI without the album prefix is used whole as the ID.
    const QString id = withoutPrefix(uri, QLatin1StringView("spotify:album:"));
    for (const ProtobufMessage& disc : album.messageFields(11)) {
        const qint64 discNumber = signedField(disc, 1).value_or(1);
        for (const ProtobufMessage& track : disc.messageFields(3)) {
            const std::optional<QByteArrayView> gid = firstPayload(track, 1);
            // A track whose gid is missing or not 16 bytes is skipped entirely.
            const std::optional<QString> trackID = gid ? base62ID(*gid) : std::nullopt;
            if (!trackID)
                continue;
            // The ID is added before the title check, so trackIDs can list tracks that tracks
            // lacks: three gids with two titles give three IDs and two tracks.
            details.trackIDs.append(*trackID);
            const std::optional<QString> title = track.stringField(2);
            if (!title)
                continue;
            details.tracks.append({.id = *trackID,
                                   .title = cutServerText(*title, longestServerName),
                                   .artist = artistNames(track, 4),
                                   .durationSeconds = durationSeconds(track),
                                   .trackNumber = signedField(track, 5).value_or(0),
                                   .discNumber = signedField(track, 6).value_or(discNumber),
                                   .databaseID = std::nullopt});
        }
    }
    sortTracks(details.tracks);

    const QList<ArtworkImage> images = parseArtworkImages(album, imageOrigin);
    std::optional<UrlText> widest;
    qint64 widestWidth = 0;
    // The first image of the greatest width becomes artworkURL: widths 300, 640 and 640 pick the
    // first 640. The !widest test lets a lone image of width 0 still be chosen.
    for (const ArtworkImage& image : images) {
        if (!widest || image.width > widestWidth) {
            widest = image.url;
            widestWidth = image.width;
        }
    }
    details.album =
        Album{.id = id,
              .title = cutServerText(*name, longestServerName),
              .artist = artistNames(album, 3),
              .artworkURL = widest,
              .groupingKey = id,
              .service = MusicServiceKind::spotify,
              .trackID = std::nullopt,
              .artworkImages =
                  images.isEmpty() ? std::nullopt : std::optional<QList<ArtworkImage>>(images)};
    return details;
}
