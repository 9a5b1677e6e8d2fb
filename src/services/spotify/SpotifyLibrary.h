#pragma once

#include "model/Album.h"
#include "model/Enumerations.h"
#include "model/MusicService.h"
#include "model/UserPlaylist.h"
#include "services/spotify/SpotifyAlbumMetadata.h"
#include "services/spotify/SpotifyCollection.h"
#include "services/spotify/SpotifyContext.h"

#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's albums as the three sources give them (saved albums, liked songs, a playlist of
// theirs), the user's playlists, and the account's username that the collection and the
// playlists are asked under.
class SpotifyLibrary {
public:
    SpotifyLibrary(SpotifyContext& context, SpotifyAlbumMetadata& metadata);

    QCoro::Task<AlbumPage> loadAlbums(ShowOnOpenSource source, std::optional<QString> playlistID,
                                      qint64 offset, qint64 limit);
    QCoro::Task<QList<UserPlaylist>> loadPlaylists();
    // The account's username: the setting when it holds one, else asked once per access token.
    QCoro::Task<QString> currentUsername();

private:
    enum class Collection { savedAlbums, likedTracks };

    static CollectionPaging pagingOf(SpotifyServiceCaches& caches, Collection collection);

    QCoro::Task<QString> fetchUsernameFromPathfinder();
    QCoro::Task<AlbumPage> loadCollectionPage(Collection collection, qint64 offset, qint64 limit);
    QCoro::Task<AlbumPage> loadPlaylistPage(QString playlistID, qint64 offset, qint64 limit);
    QCoro::Task<> ensureCollectionURIs(Collection collection, qint64 target);
    QCoro::Task<CollectionPage> fetchCollectionPage(Collection collection, QString token);
    QCoro::Task<QStringList> playlistTrackURIs(QString playlistID);
    QCoro::Task<QList<Album>> albumsForAlbumURIs(QStringList uris);
    QCoro::Task<QList<Album>> albumsForTrackURIs(QStringList uris);

    SpotifyContext& m_context;
    SpotifyAlbumMetadata& m_metadata;
};
