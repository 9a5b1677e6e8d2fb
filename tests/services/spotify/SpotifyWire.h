/*
 * Builds protobuf bytes for tests by joining fields written with the ProtobufWriting helpers, so
 * replies can be shaped the way the Spotify parsers read them. track, image, album, metadataReply
 * and collectionReply nest length-delimited fields inside one another. requestedURIs and
 * requestedKind read a request body back through ProtobufMessage. Optional members are written
 * only when set, so a test can leave any field out.
 */
#pragma once

#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/ProtobufWriting.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Building Spotify's protobuf replies in tests, field by field.
namespace wire {

inline QByteArray bytes(qint64 number, QByteArrayView payload) {
    QByteArray out;
    appendProtobufBytesField(out, number, payload);
    return out;
}
inline QByteArray text(qint64 number, const QString& value) {
    QByteArray out;
    appendProtobufStringField(out, number, value);
    return out;
}
inline QByteArray varint(qint64 number, quint64 value) {
    QByteArray out;
    // The key is number << 3 with the low three bits zero, which is protobuf wire type 0 (varint);
    // the value follows.
    appendProtobufVarint(out, quint64(number) << 3);
    appendProtobufVarint(out, value);
    return out;
}
// A signed number as the metadata service writes it.
inline QByteArray number(qint64 field, qint64 value) {
    // Zigzag encoding: -1 becomes 1, 1 becomes 2 and -2 becomes 3, so small negatives stay short.
    // For -3, the left shift gives ...11111010, -3 >> 63 is all ones, and the xor gives 5.
    return varint(field, (quint64(value) << 1) ^ quint64(value >> 63));
}

// A 16-byte identifier ending in `last`.
inline QByteArray gid(quint8 last, quint8 first = 0) {
    // Bytes 1 to 14 stay zero, and first lets two ids differ at the start as well as at the end.
    QByteArray id(16, '\0');
    id[0] = char(first);
    id[15] = char(last);
    return id;
}

inline QByteArray artist(const QString& name) {
    return text(2, name);
}

struct Track {
    QByteArray gid;
    std::optional<QString> title;
    QStringList artists;
    std::optional<qint64> number;
    std::optional<qint64> disc;
    std::optional<qint64> durationMs;
    std::optional<QByteArray> albumGid;
};
// Fields go in order: gid 1, title 2, album 3 (a message whose field 1 is the album gid), artists
// 4 (each wrapped as a message), then number, disc and duration as zigzag numbers 5 to 7.
inline QByteArray track(const Track& t) {
    QByteArray out = bytes(1, t.gid);
    if (t.title)
        out += text(2, *t.title);
    if (t.albumGid)
        out += bytes(3, bytes(1, *t.albumGid));
    for (const QString& name : t.artists)
        out += bytes(4, artist(name));
    if (t.number)
        out += number(5, *t.number);
    if (t.disc)
        out += number(6, *t.disc);
    if (t.durationMs)
        out += number(7, *t.durationMs);
    return out;
}

struct Image {
    QByteArray file;
    std::optional<qint64> width;
};
inline QByteArray image(const Image& i) {
    QByteArray out = bytes(1, i.file);
    if (i.width)
        out += number(3, *i.width);
    return out;
}

struct Disc {
    std::optional<qint64> number;
    QList<Track> tracks;
};
struct AlbumPayload {
    QString name;
    QStringList artists;
    QList<Disc> discs;
    QList<Image> coverGroupImages; // field 17
    QList<Image> covers;           // field 9
};
// Covers (9) are written before discs (11), and the cover group (17) comes last. Each disc is a
// message with its number at 1 and its tracks at 3. An empty cover group is left out entirely.
inline QByteArray album(const AlbumPayload& a) {
    QByteArray out = text(2, a.name);
    for (const QString& name : a.artists)
        out += bytes(3, artist(name));
    for (const Image& i : a.covers)
        out += bytes(9, image(i));
    for (const Disc& d : a.discs) {
        QByteArray disc;
        if (d.number)
            disc += number(1, *d.number);
        for (const Track& t : d.tracks)
            disc += bytes(3, track(t));
        out += bytes(11, disc);
    }
    if (!a.coverGroupImages.isEmpty()) {
        QByteArray group;
        for (const Image& i : a.coverGroupImages)
            group += bytes(1, image(i));
        out += bytes(17, group);
    }
    return out;
}

// A metadata reply: one extension holding the entities in order.
inline QByteArray metadataReply(const QList<std::pair<QString, QByteArray>>& entities) {
    QByteArray extension;
    // Each entity is field 3 of the extension, holding the URI at 2 and, at 3, an Any-style
    // wrapper with a type URL at 1 and the payload at 2. The whole extension is field 2 of the
    // reply.
    for (const auto& [uri, payload] : entities)
        extension +=
            bytes(3, text(2, uri) + bytes(3, text(1, "type.googleapis.com/x") + bytes(2, payload)));
    return bytes(2, extension);
}

// The URIs a metadata request asks for, in order.
inline QStringList requestedURIs(const QByteArray& body) {
    QStringList uris;
    for (const ProtobufMessage& entity : ProtobufMessage::parse(body).messageFields(2))
        uris.append(entity.stringField(1).value_or(QString()));
    return uris;
}

// The kind of metadata (albums 9, tracks 10) a metadata request asks for.
inline std::optional<quint64> requestedKind(const QByteArray& body) {
    // Only the first entity's first field-2 message is read. value(0) falls back to a
    // default-constructed message when a list is empty.
    const ProtobufMessage entity = ProtobufMessage::parse(body).messageFields(2).value(0);
    return entity.messageFields(2).value(0).varintField(1);
}

struct CollectionItem {
    CollectionItem(QString uri, std::optional<quint64> removed = std::nullopt)
        : uri(std::move(uri)), removed(removed) {}
    QString uri;
    std::optional<quint64> removed; // field 3: not 0 marks a removed entry
};
inline QByteArray collectionReply(const QList<CollectionItem>& items,
                                  std::optional<QString> nextToken) {
    QByteArray out;
    // Each item is field 1, with the URI at 1 and, when set, the removed marker as a varint at 3.
    // The paging token, if any, follows as field 2.
    for (const CollectionItem& item : items) {
        QByteArray entry = text(1, item.uri);
        if (item.removed)
            entry += varint(3, *item.removed);
        out += bytes(1, entry);
    }
    if (nextToken)
        out += text(2, *nextToken);
    return out;
}

} // namespace wire
