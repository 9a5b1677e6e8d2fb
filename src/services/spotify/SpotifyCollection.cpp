/*
 * Encodes and decodes the protobuf messages of the collection, rootlist and playlist services. The
 * readers walk parsed ProtobufMessage fields by number and keep only the URIs that carry the
 * expected prefix. Collection paging keeps its state in the caller's own variables, reached
 * through the references in CollectionPaging. restartCollectionPaging clears that state and
 * advances the generation, and each mergeCollectionPage adds a page's new URIs and decides when
 * paging is done.
 */
#include "services/spotify/SpotifyCollection.h"

#include "base/ServerText.h"
#include "services/spotify/ProtobufWireError.h"
#include "services/spotify/ProtobufWriting.h"

namespace {

// The first field `number` when it is length-delimited UTF-8 text.
std::optional<QString> firstText(const ProtobufMessage& message, qint64 number) {
    // Only the first field with this number counts: if it isn't bytes or isn't valid UTF-8, later
    // fields with the same number are not tried.
    for (const ProtobufField& field : message.fields()) {
        if (field.number() != number)
            continue;
        const std::optional<QByteArrayView> bytes = field.bytes();
        if (!bytes || !bytes->isValidUtf8())
            return std::nullopt;
        return QString::fromUtf8(*bytes);
    }
    return std::nullopt;
}

std::optional<ProtobufMessage> parsedPayload(const std::optional<QByteArray>& bytes) {
    // A missing or unparsable payload gives nullopt rather than an exception, so the readers
    // return an empty list for it.
    if (!bytes)
        return std::nullopt;
    try {
        return ProtobufMessage::parse(*bytes);
    } catch (const ProtobufWireError&) {
        return std::nullopt;
    }
}

} // namespace

QByteArray collectionRequest(const QString& username, const QString& continuationToken,
                             int pageSize) {
    QByteArray body;
    appendProtobufStringField(body, 1, username);
    appendProtobufStringField(body, 2, QStringLiteral("collection"));
    appendProtobufStringField(body, 3, continuationToken);
    // The tag byte for field 4 with protobuf wire type 0 (varint), followed by the page size as a
    // varint.
    body.append(char(4 << 3));
    appendProtobufVarint(body, quint64(pageSize));
    return body;
}

CollectionPage readCollectionReply(const QByteArray& reply, QLatin1StringView prefix,
                                   bool searchNestedAlbums) {
    const ProtobufMessage message = ProtobufMessage::parse(reply);
    CollectionPage page;
    bool anItemNamedAnAlbum = false;
    for (const ProtobufMessage& item : message.messageFields(1)) {
        const std::optional<QString> uri = firstText(item, 1);
        // This is tested before the removed check, so a removed album item still counts as naming
        // an album and keeps the nested search from running.
        anItemNamedAnAlbum = anItemNamedAnAlbum || (uri && uri->startsWith(albumURIPrefix));
        // A nonzero field 3 marks an item as removed.
        if (const std::optional<quint64> removed = item.varintField(3); removed && *removed != 0)
            continue;
        if (uri && uri->startsWith(prefix))
            page.uris.append(*uri);
    }
    // The search would find the removed albums' URIs too.
    if (searchNestedAlbums && !anItemNamedAnAlbum)
        page.uris = scanAlbumURIs(message);
    page.nextToken = message.stringField(2);
    return page;
}

QStringList scanAlbumURIs(const ProtobufMessage& message, int depthLeft) {
    QStringList found;
    for (const ProtobufField& field : message.fields()) {
        const std::optional<QByteArrayView> bytes = field.bytes();
        if (!bytes)
            continue;
        // Text that is valid UTF-8 but lacks the album prefix falls through and is tried as a
        // nested message, since the bytes alone can't tell the two apart.
        if (bytes->isValidUtf8()) {
            const QString text = QString::fromUtf8(*bytes);
            if (text.startsWith(albumURIPrefix)) {
                found.append(text);
                continue;
            }
        }
        // With the default depth of 64, the scan covers the top message and 63 nested levels.
        if (depthLeft <= 1)
            continue;
        // A field that doesn't parse as a message is skipped without error.
        try {
            found.append(
                scanAlbumURIs(ProtobufMessage::parse(bytes->toByteArray()), depthLeft - 1));
        } catch (const ProtobufWireError&) {
        }
    }
    return found;
}

void restartCollectionPaging(CollectionPaging paging) {
    // CollectionPaging holds references, so passing it by value still clears the caller's state.
    paging.uris.clear();
    paging.uriSet.clear();
    paging.nextToken.reset();
    paging.done = false;
    ++paging.generation;
}

void mergeCollectionPage(CollectionPaging paging, const CollectionPage& page,
                         const QString& sentToken) {
    qsizetype added = 0;
    for (const QString& uri : page.uris) {
        if (paging.uriSet.contains(uri))
            continue;
        paging.uriSet.insert(uri);
        paging.uris.append(uri);
        ++added;
    }
    const bool tokenRanOut = !page.nextToken || page.nextToken->isEmpty();
    // Example: the token sent was "t1" and the reply's token is "t1" again, with only known URIs,
    // so added is 0 and paging stops instead of asking for the same page forever.
    if (tokenRanOut || (*page.nextToken == sentToken && added == 0))
        paging.done = true;
    // The token is recorded even when paging is done.
    paging.nextToken = page.nextToken;
}

QList<UserPlaylist> readRootlist(const QByteArray& reply) {
    const ProtobufMessage message = ProtobufMessage::parse(reply);
    const std::optional<ProtobufMessage> contents = parsedPayload(message.bytesField(5));
    if (!contents)
        return {};
    // Items and attributes are paired by index: attribute i names item i. Because i also counts
    // the skipped items, the pairing holds; items past the end of the attributes get no name.
    const QList<ProtobufMessage> items = contents->messageFields(3);
    const QList<ProtobufMessage> attributes = contents->messageFields(4);
    QList<UserPlaylist> playlists;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<QString> uri = firstText(items[i], 1);
        if (!uri || !uri->startsWith(playlistURIPrefix))
            continue;
        const QString id = uri->mid(playlistURIPrefix.size());
        QString name;
        if (i < attributes.size())
            if (const std::optional<ProtobufMessage> named =
                    parsedPayload(attributes[i].bytesField(2)))
                name = named->stringField(1).value_or(QString());
        // cutServerText bounds the name, or the ID standing in for it, to longestServerName.
        playlists.append({id, cutServerText(name.isEmpty() ? id : name, longestServerName)});
    }
    return playlists;
}

QStringList readPlaylistTrackURIs(const QByteArray& reply) {
    const ProtobufMessage message = ProtobufMessage::parse(reply);
    const std::optional<ProtobufMessage> contents = parsedPayload(message.bytesField(5));
    if (!contents)
        return {};
    QStringList uris;
    for (const ProtobufMessage& item : contents->messageFields(3))
        if (const std::optional<QString> uri = firstText(item, 1);
            uri && uri->startsWith(trackURIPrefix))
            uris.append(*uri);
    return uris;
}
