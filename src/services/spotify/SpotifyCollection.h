#pragma once

#include "model/UserPlaylist.h"
#include "services/spotify/ProtobufMessage.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Reading and writing the collection, rootlist and playlist messages: plain functions.

inline constexpr QLatin1StringView albumURIPrefix("spotify:album:");
inline constexpr QLatin1StringView trackURIPrefix("spotify:track:");
inline constexpr QLatin1StringView playlistURIPrefix("spotify:playlist:");

// How deep the search for album URIs descends into nested messages: a reply nested deeper is
// hostile or broken, and each level costs stack.
inline constexpr int albumURIScanDepth = 64;

// The body of a collection paging request.
QByteArray collectionRequest(const QString& username, const QString& continuationToken,
                             int pageSize);

struct CollectionPage {
    QStringList uris; // those with the asked-for prefix, in reply order
    std::optional<QString> nextToken;
};
// The items of a collection reply with the URI prefix `prefix`, skipping removed ones. With
// `searchNestedAlbums`, a reply none of whose items names an album, removed or not, is searched
// for album URIs anywhere. Throws ProtobufWireError when the reply does not parse.
CollectionPage readCollectionReply(const QByteArray& reply, QLatin1StringView prefix,
                                   bool searchNestedAlbums);

// Every "spotify:album:" text in the message and its nested messages, in the order found, down
// to `depthLeft` levels.
QStringList scanAlbumURIs(const ProtobufMessage& message, int depthLeft = albumURIScanDepth);

// Paging by continuation token: everything fetched so far, without repeats.
struct CollectionPaging {
    QStringList& uris;
    QSet<QString>& uriSet;
    std::optional<QString>& nextToken;
    bool& done;
    // Which reset the state above dates from; a page is merged only into the generation it was
    // asked under.
    quint64& generation;
};
// Starts the paging anew from the collection's beginning, under a new generation.
void restartCollectionPaging(CollectionPaging paging);
// Appends the page's new URIs and records its token; done once the token runs out or repeats
// without news.
void mergeCollectionPage(CollectionPaging paging, const CollectionPage& page,
                         const QString& sentToken);

// The playlists of a rootlist reply in order, folders and other entries skipped; a playlist
// without a readable name is named by its ID. Throws ProtobufWireError when the reply does not
// parse.
QList<UserPlaylist> readRootlist(const QByteArray& reply);

// The track URIs of a playlist reply in order, other entries skipped. Throws ProtobufWireError
// when the reply does not parse.
QStringList readPlaylistTrackURIs(const QByteArray& reply);
