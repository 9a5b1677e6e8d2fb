/*
 * Serves pages of albums from three sources (saved albums, liked tracks, one of the user's own
 * playlists), along with the user's playlists and username. loadAlbums picks the source. The two
 * collections are paged by token into URI lists held in the shared caches, which pagingOf selects.
 * ensureCollectionURIs grows a list only as far as the requested page needs, and the slice is then
 * turned into Album values: from album details for saved albums, or from track metadata plus album
 * covers for tracks. Playlist track URIs, the rootlist and the username are cached after reading,
 * and the caches are only touched inside withCaches. Several methods keep a QPointer to the
 * context's lifetime object and throw CancelledError when it is gone after an await.
 */
#include "services/spotify/SpotifyLibrary.h"

#include "base/ServerText.h"
#include "model/MusicServiceError.h"
#include "model/SettingsStore.h"
#include "platform/HttpClient.h"
#include "services/spotify/BackgroundRead.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/SpotifyUsername.h"

#include <QPointer>
#include <algorithm>

namespace {

// Entries asked per collection request, separate from the caller's page size, which
// loadCollectionPage clamps to 1..50.
constexpr int collectionPageSize = 40;
constexpr qsizetype longestUsername = 200; // as it is shown in a message
// Caps the requests one ensureCollectionURIs call makes, so a collection that keeps answering with
// a next token cannot keep the loop going without end.
constexpr int maximumPagesPerCall = 200;
const QByteArray collectionContentType = "application/vnd.collection-v2.spotify.proto";

// The page of `uris` from `offset`; hasMore also when the source goes on beyond them.
struct Slice {
    QStringList uris;
    bool hasMore = false;
};
// Example with five URIs: offset 3 and page size 50 take two, and 3+2 < 5 fails, so hasMore is
// moreBeyond. Offset 0 and page size 2 take two, and 2 < 5 gives hasMore true. Offset 5 or more
// gives an empty list with hasMore = moreBeyond.
Slice sliceOf(const QStringList& uris, qint64 offset, qint64 pageSize, bool moreBeyond) {
    if (offset >= uris.size())
        return {{}, moreBeyond};
    const QStringList taken = uris.mid(offset, pageSize);
    return {taken, offset + taken.size() < uris.size() || moreBeyond};
}

} // namespace

SpotifyLibrary::SpotifyLibrary(SpotifyContext& context, SpotifyAlbumMetadata& metadata)
    : m_context(context), m_metadata(metadata) {}

// Picks the group of cache fields for the collection; every value other than savedAlbums gets the
// liked-tracks group.
CollectionPaging SpotifyLibrary::pagingOf(SpotifyServiceCaches& caches, Collection collection) {
    if (collection == Collection::savedAlbums)
        return {caches.collectionAlbumURIs, caches.collectionURISet, caches.collectionNextToken,
                caches.collectionDone, caches.collectionGeneration};
    return {caches.likedTrackURIsCache, caches.likedTrackURISet, caches.likedCollectionNextToken,
            caches.likedCollectionDone, caches.likedCollectionGeneration};
}

// Username --------------------------------------------------------------------------------------

QCoro::Task<QString> SpotifyLibrary::currentUsername() {
    // Taken before the first await so that, once it resumes, the method can tell whether the
    // context's owner was destroyed meanwhile.
    const QPointer<QObject> self = m_context.lifetime();
    QCoro::Task<QString> token = m_context.auth().validAccessToken();
    const QString accessToken = co_await std::move(token);
    if (!self)
        throw CancelledError();
    // The fingerprint binds the cached username to the access token it was learned under, so a new
    // token leads to asking again.
    const QString fingerprint = tokenFingerprint(accessToken);
    const QString setting = m_context.program().settings.spotifyUsername().trimmed();
    // A non-empty setting wins over any cached or fetched name and is stored with the current
    // fingerprint.
    if (!setting.isEmpty()) {
        m_context.withCaches([&](SpotifyServiceCaches& caches) {
            caches.cachedUsername = setting;
            caches.usernameTokenFingerprint = fingerprint;
        });
        co_return setting;
    }
    // A cached name counts only when it was stored under this same token fingerprint.
    const std::optional<QString> cached = m_context.withCaches([&](SpotifyServiceCaches& caches) {
        return caches.cachedUsername && caches.usernameTokenFingerprint == fingerprint
                   ? caches.cachedUsername
                   : std::nullopt;
    });
    if (cached)
        co_return *cached;
    QCoro::Task<QString> fetch = fetchUsernameFromPathfinder();
    const QString username = co_await std::move(fetch);
    m_context.withCaches([&](SpotifyServiceCaches& caches) {
        caches.cachedUsername = username;
        caches.usernameTokenFingerprint = fingerprint;
    });
    co_return username;
}

QCoro::Task<QString> SpotifyLibrary::fetchUsernameFromPathfinder() {
    const QPointer<QObject> self = m_context.lifetime();
    const QString accessToken = co_await m_context.auth().validAccessToken();
    if (!self)
        throw CancelledError();
    const QString clientToken = co_await m_context.auth().validClientToken();
    if (!self)
        throw CancelledError();
    HttpRequest request;
    request.method = "POST";
    request.url = m_context.configuration().partnerApiOrigin;
    request.url.setPath(QStringLiteral("/pathfinder/v2/query"));
    request.headers = {
        {"Authorization", "Bearer " + accessToken.toUtf8()},
        {"Client-Token", clientToken.toUtf8()},
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
    };
    request.body = usernameQueryBody();
    request.limits = m_context.configuration().limits.accounts;
    // readUsernameReply gets both status and body, so it decides how a failed status is treated.
    const HttpResponse response = co_await m_context.web().send(request);
    co_return readUsernameReply(response.status, response.body);
}

// Library sources -------------------------------------------------------------------------------

QCoro::Task<AlbumPage> SpotifyLibrary::loadAlbums(ShowOnOpenSource source,
                                                  std::optional<QString> playlistID, qint64 offset,
                                                  qint64 limit) {
    // Negative offsets are read as 0, which also makes them restart the paging below.
    offset = std::max<qint64>(offset, 0);
    // A playlist source without a playlist ID gives an empty page without any request.
    if (source == ShowOnOpenSource::dedicatedPlaylist && (!playlistID || playlistID->isEmpty()))
        co_return AlbumPage{};
    // Liked songs map to the liked-tracks collection. Any other non-playlist source maps to saved
    // albums.
    QCoro::Task<AlbumPage> page =
        source == ShowOnOpenSource::dedicatedPlaylist
            ? loadPlaylistPage(*playlistID, offset, limit)
            : loadCollectionPage(source == ShowOnOpenSource::likedSongs ? Collection::likedTracks
                                                                        : Collection::savedAlbums,
                                 offset, limit);
    const AlbumPage loaded = co_await std::move(page);
    co_return loaded;
}

QCoro::Task<AlbumPage> SpotifyLibrary::loadCollectionPage(Collection collection, qint64 offset,
                                                          qint64 limit) {
    // Example: offset 40, limit 20 gives page size 20 and target 60, so the cache must hold at
    // least 60 URIs (or be done) before slicing.
    const qint64 pageSize = std::clamp<qint64>(limit, 1, 50);
    const qint64 target = offset + std::max<qint64>(limit, 1);
    // A first page restarts the collection's paging, so it is read from the collection's start
    // rather than from URIs cached by earlier calls.
    if (offset == 0)
        m_context.withCaches([&](SpotifyServiceCaches& caches) {
            restartCollectionPaging(pagingOf(caches, collection));
        });
    QCoro::Task<> ensure = ensureCollectionURIs(collection, target);
    co_await std::move(ensure);
    // The slice is taken after the ensure step, under the caches. While paging is not done, an
    // exhausted list still reports hasMore.
    const Slice slice = m_context.withCaches([&](SpotifyServiceCaches& caches) {
        const CollectionPaging paging = pagingOf(caches, collection);
        return sliceOf(paging.uris, offset, pageSize, !paging.done);
    });
    // An empty slice still carries hasMore, so the caller can keep asking while the collection is
    // unfinished.
    if (slice.uris.isEmpty())
        co_return AlbumPage{{}, slice.hasMore};
    QCoro::Task<QList<Album>> albums = collection == Collection::savedAlbums
                                           ? albumsForAlbumURIs(slice.uris)
                                           : albumsForTrackURIs(slice.uris);
    const QList<Album> loaded = co_await std::move(albums);
    co_return AlbumPage{loaded, slice.hasMore};
}

QCoro::Task<> SpotifyLibrary::ensureCollectionURIs(Collection collection, qint64 target) {
    // requested rises before the merge, so pages dropped after a restart still count toward the
    // cap.
    for (int requested = 0; requested < maximumPagesPerCall;) {
        // All four values are read in one withCaches call, so they form one snapshot, and
        // generation is compared against it after the fetch.
        const auto [count, done, token,
                    generation] = m_context.withCaches([&](SpotifyServiceCaches& caches) {
            const CollectionPaging paging = pagingOf(caches, collection);
            return std::tuple(paging.uris.size(), paging.done, paging.nextToken, paging.generation);
        });
        // Stops once enough URIs are cached for the target, or once the collection reported its
        // end.
        if (count >= target || done)
            co_return;
        // Without a token the request is sent with an empty string, which asks from the
        // collection's start.
        const QString sent = token.value_or(QString());
        QCoro::Task<CollectionPage> fetch = fetchCollectionPage(collection, sent);
        const CollectionPage page = co_await std::move(fetch);
        ++requested;
        const bool merged = m_context.withCaches([&](SpotifyServiceCaches& caches) {
            const CollectionPaging paging = pagingOf(caches, collection);
            if (paging.generation != generation)
                return false;
            mergeCollectionPage(paging, page, sent);
            return true;
        });
        // The state was started anew while the page was on its way (a new first page, the
        // complete reload, the caches cleared): the page would sit behind a gap. Go on from the
        // new state instead.
        if (!merged)
            continue;
        // A page may hold nothing of this source (liked tracks ahead of saved albums), so only
        // the collection's end stops the paging.
        if (!page.nextToken || page.nextToken->isEmpty())
            co_return;
    }
}

// Resolves the username first, because the request body is built with it. A service error is
// rethrown as sourceUnavailable, with the username (cut to 200 characters) added to the message.
// The reply is decoded by readInBackground with the prefix matching the collection.
QCoro::Task<CollectionPage> SpotifyLibrary::fetchCollectionPage(Collection collection,
                                                                QString token) {
    const QPointer<QObject> self = m_context.lifetime();
    const QString username = co_await currentUsername();
    const QByteArray body = collectionRequest(username, token, collectionPageSize);
    QByteArray reply;
    try {
        QCoro::Task<QByteArray> request =
            m_context.web().sendWebRequest(QStringLiteral("/collection/v2/paging"), "POST", body,
                                           collectionContentType, collectionContentType);
        reply = co_await std::move(request);
    } catch (const MusicServiceError& error) {
        throw MusicServiceError::sourceUnavailable(
            QStringLiteral("%1 (username sent: %2)")
                .arg(error.message(), cutServerText(username, longestUsername)));
    }
    const bool savedAlbums = collection == Collection::savedAlbums;
    QCoro::Task<CollectionPage> reading = readInBackground(
        readCollectionReply, reply, savedAlbums ? albumURIPrefix : trackURIPrefix, savedAlbums);
    const CollectionPage page = co_await std::move(reading);
    // The check comes after both awaits, so a page decoded for a destroyed owner is never
    // returned.
    if (!self)
        throw CancelledError();
    co_return page;
}

QCoro::Task<AlbumPage> SpotifyLibrary::loadPlaylistPage(QString playlistID, qint64 offset,
                                                        qint64 limit) {
    // A first page drops this playlist's cached URIs, so reopening the playlist reads it again.
    if (offset == 0)
        m_context.withCaches([&](SpotifyServiceCaches& caches) {
            caches.playlistTrackURIsCache.remove(playlistID);
        });
    QCoro::Task<QStringList> read = playlistTrackURIs(playlistID);
    const QStringList uris = co_await std::move(read);
    // The whole playlist is already in hand, so hasMore is true only when URIs remain past this
    // slice.
    const Slice slice = sliceOf(uris, offset, std::clamp<qint64>(limit, 1, 50), false);
    if (slice.uris.isEmpty())
        co_return AlbumPage{};
    QCoro::Task<QList<Album>> albums = albumsForTrackURIs(slice.uris);
    const QList<Album> loaded = co_await std::move(albums);
    co_return AlbumPage{loaded, slice.hasMore};
}

QCoro::Task<QStringList> SpotifyLibrary::playlistTrackURIs(QString playlistID) {
    const QPointer<QObject> self = m_context.lifetime();
    // A cached list returns without loading the rootlist or asking the server.
    if (const std::optional<QStringList> cached =
            m_context.withCaches([&](SpotifyServiceCaches& caches) -> std::optional<QStringList> {
                const auto found = caches.playlistTrackURIsCache.constFind(playlistID);
                if (found == caches.playlistTrackURIsCache.cend())
                    return std::nullopt;
                return *found;
            }))
        co_return *cached;
    QCoro::Task<QList<UserPlaylist>> loading = loadPlaylists();
    const QList<UserPlaylist> playlists = co_await std::move(loading);
    // Only the user's own playlists are read; their IDs are letters and digits, so the ID
    // cannot change the request's path.
    if (std::none_of(playlists.cbegin(), playlists.cend(),
                     [&](const UserPlaylist& playlist) { return playlist.id == playlistID; }))
        co_return QStringList();
    // The ID is percent-encoded as well, so it forms one path segment.
    QCoro::Task<QByteArray> request =
        m_context.web().sendWebRequest(QStringLiteral("/playlist/v2/playlist/") +
                                           QString::fromLatin1(QUrl::toPercentEncoding(playlistID)),
                                       "GET", std::nullopt, std::nullopt, "application/x-protobuf");
    const QByteArray reply = co_await std::move(request);
    QCoro::Task<QStringList> reading = readInBackground(readPlaylistTrackURIs, reply);
    const QStringList uris = co_await std::move(reading);
    // Checked before caching, so nothing is stored once the owner is gone.
    if (!self)
        throw CancelledError();
    m_context.withCaches([&](SpotifyServiceCaches& caches) {
        caches.playlistTrackURIsCache.insert(playlistID, uris);
    });
    co_return uris;
}

// Cache keys are album IDs without the URI prefix. Albums missing from the cache are fetched in
// one call and cached. The result follows the order of uris: a URI with no cached or fetched album
// is left out, and a repeated URI gives a repeated album.
QCoro::Task<QList<Album>> SpotifyLibrary::albumsForAlbumURIs(QStringList uris) {
    QHash<QString, Album> found;
    QStringList missing;
    m_context.withCaches([&](SpotifyServiceCaches& caches) {
        for (const QString& uri : uris) {
            const QString id = withoutPrefix(uri, albumURIPrefix);
            const auto cached = caches.albumCache.constFind(id);
            if (cached != caches.albumCache.cend())
                found.insert(id, cached->album);
            else
                missing.append(uri);
        }
    });
    if (!missing.isEmpty()) {
        QCoro::Task<QList<SpotifyAlbumDetails>> fetch = m_metadata.fetchAlbumDetails(missing);
        const QList<SpotifyAlbumDetails> fetched = co_await std::move(fetch);
        for (const SpotifyAlbumDetails& details : fetched) {
            m_metadata.cacheAlbumDetails(details);
            found.insert(details.album.id, details.album);
        }
    }
    QList<Album> albums;
    for (const QString& uri : uris)
        if (const auto album = found.constFind(withoutPrefix(uri, albumURIPrefix));
            album != found.cend())
            albums.append(*album);
    co_return albums;
}

// Each kept track becomes its own Album entry whose groupingKey is its album's ID. Only tracks
// that readTracksWithAlbums pairs with an album are kept.
QCoro::Task<QList<Album>> SpotifyLibrary::albumsForTrackURIs(QStringList uris) {
    const QPointer<QObject> self = m_context.lifetime();
    QCoro::Task<QList<MetadataEntity>> fetch =
        m_metadata.fetchExtendedMetadata(uris, trackMetadataKind);
    const QList<MetadataEntity> entities = co_await std::move(fetch);
    QCoro::Task<QList<TrackOfAlbum>> reading =
        readInBackground(readTracksWithAlbums, entities, uris);
    const QList<TrackOfAlbum> kept = co_await std::move(reading);
    if (!self)
        throw CancelledError();
    // Album IDs are kept once each, in first-seen order, so each album is looked up only once.
    QStringList albumIDs;
    for (const TrackOfAlbum& pair : kept)
        if (!albumIDs.contains(pair.albumID))
            albumIDs.append(pair.albumID);

    QHash<QString, QUrl> artwork;
    QStringList missing;
    // A cached album without artwork counts as missing and is asked for again.
    m_context.withCaches([&](SpotifyServiceCaches& caches) {
        for (const QString& id : albumIDs) {
            const auto cached = caches.albumCache.constFind(id);
            if (cached != caches.albumCache.cend() && cached->album.artworkURL)
                artwork.insert(id, *cached->album.artworkURL);
            else
                missing.append(albumURIPrefix + id);
        }
    });
    if (!missing.isEmpty()) {
        try {
            QCoro::Task<QList<SpotifyAlbumDetails>> details = m_metadata.fetchAlbumDetails(missing);
            const QList<SpotifyAlbumDetails> fetched = co_await std::move(details);
            for (const SpotifyAlbumDetails& album : fetched) {
                m_metadata.cacheAlbumDetails(album);
                if (album.album.artworkURL)
                    artwork.insert(album.album.id, *album.album.artworkURL);
            }
        } catch (const CancelledError&) {
            throw; // a page without its covers would pass for a whole one
        } catch (const std::exception&) {
            // The covers are a nicety: the tracks come without them.
        }
    }

    // id and trackID both hold the track's ID. artworkURL stays empty for albums whose covers
    // could not be had.
    QList<Album> albums;
    for (const TrackOfAlbum& pair : kept) {
        const auto url = artwork.constFind(pair.albumID);
        albums.append(
            Album{.id = pair.track.id,
                  .title = pair.track.title,
                  .artist = pair.track.artist,
                  .artworkURL = url != artwork.cend() ? std::optional(*url) : std::nullopt,
                  .groupingKey = pair.albumID,
                  .service = MusicServiceKind::spotify,
                  .trackID = pair.track.id,
                  .artworkImages = std::nullopt});
    }
    co_return albums;
}

// Playlists -------------------------------------------------------------------------------------

QCoro::Task<QList<UserPlaylist>> SpotifyLibrary::loadPlaylists() {
    const QPointer<QObject> self = m_context.lifetime();
    // The rootlist is read once and then served from the cache.
    if (const std::optional<QList<UserPlaylist>> cached =
            m_context.withCaches([](SpotifyServiceCaches& caches) { return caches.rootlistCache; }))
        co_return *cached;
    const QString username = co_await currentUsername();
    // One path segment whatever the name holds: "/" and "?" are encoded too.
    const QString path =
        QStringLiteral("/playlist/v2/user/%1/rootlist?decorate=revision,attributes,length,owner,"
                       "capabilities,status_code&from=0&length=120")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(username)));
    QCoro::Task<QByteArray> request = m_context.web().sendWebRequest(
        path, "GET", std::nullopt, std::nullopt, "application/x-protobuf");
    const QByteArray reply = co_await std::move(request);
    QCoro::Task<QList<UserPlaylist>> reading = readInBackground(readRootlist, reply);
    const QList<UserPlaylist> playlists = co_await std::move(reading);
    if (!self)
        throw CancelledError();
    // Stored only after the lifetime check, so a later call finds it without a request.
    m_context.withCaches([&](SpotifyServiceCaches& caches) { caches.rootlistCache = playlists; });
    co_return playlists;
}
