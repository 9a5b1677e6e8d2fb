/*
 * Serves the fake Spotify's library endpoints from the catalogue: the profile query, cover images,
 * the Canvas video, the paged collection, the playlist root list, single playlists, extended
 * metadata and canvases. Each handler checks the request's shape before looking anything up. A
 * malformed body gets 400, collection and metadata requests with the wrong media type get 415, and
 * unknown items get 404 or, for metadata, a per-entity 404 header. Protobuf replies are built by
 * nesting byte buffers with the write*Field helpers: each inner message is serialised first and
 * then written as a bytes field of its parent. The collection is paged with a base64 token that
 * carries the next offset, so paging depends only on the catalogue's fixed order.
 */
#include "fakes/FakeSpotify.h"

#include "fakes/FakeCanvasVideo.h"
#include "fakes/FakeSpotifyReplies.h"
#include "fakes/FakeWire.h"

#include <QCryptographicHash>
#include <QJsonArray>

using namespace fakespotify;

namespace {

// The persisted-query hash a profile request must carry; any other hash gets a
// PersistedQueryNotFound error inside a 200 reply.
const QByteArray pathfinderQueryHash =
    "08ffb4730af3746e04a8301396f20875dbbce10c75243803091a9274eacc8ac0";
// Server-side cap on items per collection page: a client limit above 50 is cut to 50, and a
// smaller one is honoured as given.
constexpr int collectionPageLimit = 50;

// Encodes the next page's start as base64 of "offset:" followed by the number; collectionOffset
// reverses it.
QString collectionToken(qsizetype offset) {
    return QString::fromLatin1(QByteArray("offset:" + QByteArray::number(offset)).toBase64());
}

// An empty token means the first page, offset 0. Text that is not base64 of "offset:" plus a
// non-negative integer gives nullopt, which collectionPage answers with 400.
std::optional<qsizetype> collectionOffset(const QString& token) {
    if (token.isEmpty())
        return 0;
    const QByteArray text = QByteArray::fromBase64(token.toLatin1());
    if (!text.startsWith("offset:"))
        return std::nullopt;
    bool ok = false;
    // mid(7) skips the seven characters of "offset:".
    const qsizetype offset = text.mid(7).toLongLong(&ok);
    return ok && offset >= 0 ? std::optional(offset) : std::nullopt;
}

} // namespace

// Token checks run first, so an unauthenticated call gets its 401 or 400 before the body is read.
// Only then must the body be JSON naming the profileAttributes operation with the expected hash.
FakeHttpReply FakeSpotify::pathfinder(const RecordedRequest& request) {
    if (const std::optional<FakeHttpReply> refused = refuseTokens(request))
        return *refused;
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !mediaTypeIs(request, "application/json"))
        return json(400, {{"errors", QJsonArray{QJsonObject{{"message", "Invalid request"}}}}});
    const QJsonObject persisted =
        body->value("extensions").toObject().value("persistedQuery").toObject();
    // A wrong operation or hash is reported as a GraphQL-style errors array with status 200, not
    // as an HTTP error status.
    if (body->value("operationName").toString() != QLatin1String("profileAttributes") ||
        persisted.value("sha256Hash").toString().toLatin1() != pathfinderQueryHash)
        return json(200,
                    {{"errors", QJsonArray{QJsonObject{{"message", "PersistedQueryNotFound"}}}}});
    return json(200, {{"data", QJsonObject{{"profile", QJsonObject{
                                                           {"name", "Murrelow Tester"},
                                                           {"username", m_options.username},
                                                       }}}}});
}

// Looks the hex file identifier up among all covers and renders a JPEG in that cover's album
// colour; unknown identifiers get 404.
FakeHttpReply FakeSpotify::image(const QString& hex) const {
    const auto cover = m_catalogue.coverByHex(hex);
    if (!cover)
        return FakeHttpReply::answer(404);
    return FakeHttpReply::answer(200, FakeSpotifyCatalogue::coverJpeg(*cover->first, cover->second),
                                 {{"Content-Type", "image/jpeg"}});
}

// The only Canvas video URL: the server base URL plus the canvas track's id and ".avi".
// canvasVideo accepts only the name this produces.
QString FakeSpotify::canvasUrl() const {
    return baseUrl().toString() + QStringLiteral("/canvas/") + m_catalogue.canvasTrack().id +
           QStringLiteral(".avi");
}

FakeHttpReply FakeSpotify::canvasVideo(const QString& name) const {
    if (name != m_catalogue.canvasTrack().id + QStringLiteral(".avi"))
        return FakeHttpReply::answer(404);
    // The video's two colours are the first album's cover colour and a lighter shade of it,
    // lighter(160).
    const QColor colour = m_catalogue.albums().first().colour;
    return FakeHttpReply::answer(200, fakeCanvasVideo(colour, colour.lighter(160)),
                                 {{"Content-Type", "video/x-msvideo"}});
}

FakeHttpReply FakeSpotify::collectionPage(const RecordedRequest& request) const {
    if (!mediaTypeIs(request, "application/vnd.collection-v2.spotify.proto"))
        return FakeHttpReply::answer(415);
    // Request fields are 1 username, 2 set name, 3 optional page token and 4 limit. Exactly one
    // username, the set "collection", a limit above zero and at most one token are required.
    const std::optional<QList<WireField>> fields = readWireMessage(request.body);
    if (!fields)
        return FakeHttpReply::answer(400);
    const QList<QByteArray> username = wireBytes(*fields, 1);
    const QList<QByteArray> set = wireBytes(*fields, 2);
    const QList<QByteArray> tokens = wireBytes(*fields, 3);
    const std::optional<quint64> limit = wireVarint(*fields, 4);
    if (set.size() != 1 || set.first() != "collection" || username.size() != 1 || !limit ||
        *limit == 0 || tokens.size() > 1)
        return FakeHttpReply::answer(400);
    // Another user's collection is refused with 403, but only after the shape checks have passed.
    if (QString::fromUtf8(username.first()) != m_options.username)
        return apiError(403, QStringLiteral("Not allowed"));
    const std::optional<qsizetype> offset =
        collectionOffset(tokens.isEmpty() ? QString() : QString::fromLatin1(tokens.first()));
    if (!offset)
        return FakeHttpReply::answer(400);

    const auto& items = m_catalogue.collection();
    // The page ends at offset plus the capped limit, clipped to the item count. For example, with
    // 120 items, offset 100 and limit 50, end is 120 and no next token is written.
    const qsizetype end =
        std::min(items.size(), *offset + qsizetype(std::min<quint64>(*limit, collectionPageLimit)));
    QByteArray reply;
    for (qsizetype i = *offset; i < end; ++i) {
        QByteArray item;
        writeStringField(item, 1, items[i].uri);
        // Field 2 falls by 3600 for each item position: item 0 gets 1700000000 and item 2 gets
        // 1699992800.
        writeVarintField(item, 2, quint64(1700000000 - i * 3600));
        // Removed items carry field 3 set to 1; other items omit the field.
        if (items[i].removed)
            writeVarintField(item, 3, 1);
        writeBytesField(reply, 1, item);
    }
    // A next-page token is written only while items remain after this page.
    if (end < items.size())
        writeStringField(reply, 2, collectionToken(end));
    // Field 3 depends only on the total item count, so every page of one listing carries the same
    // value.
    writeStringField(reply, 3, QStringLiteral("sync-%1").arg(items.size()));
    return FakeHttpReply::answer(200, reply,
                                 {{"Content-Type", "application/vnd.collection-v2.spotify.proto"}});
}

// Field 5 holds the contents. These list every playlist URI as items (field 3), then one metadata
// entry per playlist (field 4) in the same order, carrying the name, a SHA-1 of the id, the track
// count and the owner.
FakeHttpReply FakeSpotify::rootlist(const QString& user) const {
    if (user != m_options.username)
        return apiError(404, QStringLiteral("No such user"));
    QByteArray contents;
    writeVarintField(contents, 1, 0); // position
    for (const FakePlaylist& list : m_catalogue.playlists()) {
        QByteArray item;
        writeStringField(item, 1, list.uri());
        writeBytesField(item, 2, {});
        writeBytesField(contents, 3, item);
    }
    for (const FakePlaylist& list : m_catalogue.playlists()) {
        QByteArray attributes;
        writeStringField(attributes, 1, list.name);
        QByteArray meta;
        writeBytesField(meta, 1,
                        QCryptographicHash::hash(list.id.toUtf8(), QCryptographicHash::Sha1));
        writeBytesField(meta, 2, attributes);
        writeVarintField(meta, 3, quint64(list.trackUris.size()));
        writeStringField(meta, 5, m_options.username);
        writeBytesField(contents, 4, meta);
    }
    QByteArray reply;
    writeBytesField(reply, 1, QByteArray("\x00\x00\x00\x07rootlist", 12));
    writeVarintField(reply, 3, quint64(m_catalogue.playlists().size()));
    writeBytesField(reply, 5, contents);
    return protobuf(reply);
}

// Unknown ids get 404. Otherwise the reply lists the track URIs in playlist order and writes their
// count in field 3.
FakeHttpReply FakeSpotify::playlist(const QString& id) const {
    const FakePlaylist* list = m_catalogue.playlistById(id);
    if (!list)
        return apiError(404, QStringLiteral("Playlist not found"));
    QByteArray contents;
    writeVarintField(contents, 1, 0);
    for (const QString& uri : list->trackUris) {
        QByteArray item;
        writeStringField(item, 1, uri);
        writeBytesField(item, 2, {});
        writeBytesField(contents, 3, item);
    }
    QByteArray reply;
    writeBytesField(reply, 1, QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1));
    writeVarintField(reply, 3, quint64(list->trackUris.size()));
    writeBytesField(reply, 5, contents);
    return protobuf(reply);
}

// Each entity request (field 2) names one URI in field 1 and one or more queries in field 2, each
// with a kind. Kind 9 looks up an album and kind 10 a track; any other kind, or a URI that is not
// found, gets an entry with a 404 header and no payload.
FakeHttpReply FakeSpotify::extendedMetadata(const RecordedRequest& request) const {
    if (!mediaTypeIs(request, "application/x-protobuf"))
        return FakeHttpReply::answer(415);
    const std::optional<QList<WireField>> fields = readWireMessage(request.body);
    if (!fields)
        return FakeHttpReply::answer(400);

    // Entities grouped by the kind asked for, in the order asked.
    QList<quint64> kinds;
    QHash<quint64, QByteArray> entitiesByKind;
    for (const QByteArray& entityRequest : wireBytes(*fields, 2)) {
        const std::optional<QList<WireField>> entity = readWireMessage(entityRequest);
        // An unreadable entity, or one without exactly one URI, fails the whole batch with 400 and
        // discards any entries built so far.
        if (!entity || wireBytes(*entity, 1).size() != 1)
            return FakeHttpReply::answer(400);
        const QString uri = QString::fromUtf8(wireBytes(*entity, 1).first());
        for (const QByteArray& queryBytes : wireBytes(*entity, 2)) {
            const std::optional<QList<WireField>> query = readWireMessage(queryBytes);
            const std::optional<quint64> kind = query ? wireVarint(*query, 1) : std::nullopt;
            if (!kind)
                return FakeHttpReply::answer(400);
            // Each kind is recorded the first time it appears, so the reply's arrays follow the
            // order in which kinds first occur in the request.
            if (!kinds.contains(*kind))
                kinds.append(*kind);

            std::optional<QByteArray> payload;
            QString type;
            if (*kind == 9) {
                if (const FakeAlbum* album = m_catalogue.albumByUri(uri)) {
                    payload = m_catalogue.albumPayload(*album);
                    type = QStringLiteral("type.googleapis.com/spotify.metadata.Album");
                }
            } else if (*kind == 10) {
                const FakeTrack* track = m_catalogue.trackByUri(uri);
                if (track) {
                    payload = m_catalogue.trackPayload(*track, *m_catalogue.albumOfTrack(uri));
                    type = QStringLiteral("type.googleapis.com/spotify.metadata.Track");
                }
            }
            // Each entry holds a header with the status (200 with a payload, 404 without), the
            // URI, and, when found, a type URL and payload pair in field 3.
            QByteArray header;
            writeVarintField(header, 1, payload ? 200 : 404);
            QByteArray data;
            writeBytesField(data, 1, header);
            writeStringField(data, 2, uri);
            if (payload) {
                QByteArray any;
                writeStringField(any, 1, type);
                writeBytesField(any, 2, *payload);
                writeBytesField(data, 3, any);
            }
            // entitiesByKind[kind] creates the buffer on first use; later entries of that kind
            // append to it as repeated field 3, in request order.
            writeBytesField(entitiesByKind[*kind], 3, data);
        }
    }
    QByteArray reply;
    for (const quint64 kind : kinds) {
        QByteArray array;
        // Each per-kind array starts with an empty field 1 and the kind in field 2. The entry
        // fields are then appended raw, not wrapped in another field.
        writeBytesField(array, 1, {});
        writeVarintField(array, 2, kind);
        array += entitiesByKind.value(kind);
        writeBytesField(reply, 2, array);
    }
    return protobuf(reply);
}

// Only the canvas track gets a Canvas. Other URIs are skipped, so a request that names none of it
// gets an empty 200 reply, and no media type is checked here.
FakeHttpReply FakeSpotify::canvases(const RecordedRequest& request) const {
    const std::optional<QList<WireField>> fields = readWireMessage(request.body);
    if (!fields)
        return FakeHttpReply::answer(400);
    QByteArray reply;
    for (const QByteArray& entityBytes : wireBytes(*fields, 1)) {
        const std::optional<QList<WireField>> entity = readWireMessage(entityBytes);
        if (!entity || wireBytes(*entity, 1).size() != 1)
            return FakeHttpReply::answer(400);
        const QString uri = QString::fromUtf8(wireBytes(*entity, 1).first());
        if (uri != m_catalogue.canvasTrack().uri())
            continue;
        QByteArray canvas;
        writeStringField(canvas, 1, QStringLiteral("canvas-") + m_catalogue.canvasTrack().id);
        writeStringField(canvas, 2, canvasUrl());
        writeStringField(canvas, 3, QStringLiteral("fake-canvas-file"));
        writeVarintField(canvas, 4, 1); // a looping video
        writeStringField(canvas, 5, uri);
        writeBytesField(reply, 1, canvas);
    }
    return protobuf(reply);
}
