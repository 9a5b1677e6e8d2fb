#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "model/Enumerations.h"
#include "model/UserPlaylist.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

// One page of a source and whether a further page exists.
struct AlbumPage {
    QList<Album> albums;
    bool hasMore = false;
};

// A music service as the rest of the program sees it. Implementations are long-lived shared
// objects that may be called again before an earlier call has finished. Operations that can fail
// throw, as a rule a MusicServiceError; the others report "nothing" as an absent value, an empty
// map or false.
class MusicService {
public:
    virtual ~MusicService() = default;

    // Returns when the service may be used.
    virtual QCoro::Task<> ensureAuthorized() = 0;
    // One page of the source from `offset`, at most `limit` albums. `playlistID` names the
    // playlist of the dedicatedPlaylist source.
    virtual QCoro::Task<AlbumPage> loadAlbums(ShowOnOpenSource source,
                                              std::optional<QString> playlistID, qint64 offset,
                                              qint64 limit) = 0;
    virtual QCoro::Task<QList<UserPlaylist>> loadPlaylists() = 0;
    // The id of the album playing now, in the form the service gives its albums. Never fails.
    virtual QCoro::Task<std::optional<QString>> fetchNowPlayingAlbumID() = 0;
    // The identifier of the track playing now; absent or empty when none. Never fails.
    virtual QCoro::Task<std::optional<QString>> fetchCurrentTrackID() = 0;
    // The album's tracks in playing order, possibly from the service's cache.
    virtual QCoro::Task<QList<AlbumTrack>> loadTracks(Album album) = 0;
    // As loadTracks; with `force` the service does the work even where it would skip it.
    virtual QCoro::Task<QList<AlbumTrack>> forceLoadTracks(Album album, bool force);
    // Returns when the player has been told to play, in the order the settings ask for.
    virtual QCoro::Task<> playAlbum(Album album) = 0;
    virtual QCoro::Task<> playTrack(Album album, AlbumTrack track) = 0;
    // Whether the album is playing now. Never fails.
    virtual QCoro::Task<bool> checkAlbumPlaying(Album album) = 0;
    // Prepares for the calls that follow. Never fails.
    virtual QCoro::Task<> prewarm() = 0;
    // The album's cover for `size` pixels, or absent. Fails only with sourceUnavailable, when
    // the service can give no cover at all now (its player is closed).
    virtual QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size) = 0;
    // The looping Canvas video of each given track that has one. Never fails.
    virtual QCoro::Task<QHash<QString, QUrl>> loadCanvasURLs(Album album, QStringList trackIDs) = 0;
    // Forgets everything cached in memory and deletes the cache files, before returning.
    virtual void clearCaches() = 0;
    // True when the albums already delivered are still complete and current, so a refresh of
    // the library source can be skipped. Never fails.
    virtual QCoro::Task<bool> checkLibraryUnchanged();
    // Drops the cached track lists of every album whose id is not in `keeping`.
    virtual void pruneTrackCache(QSet<QString> keeping);
    // For the program's end: the requests in flight end now, their callers resuming with
    // CancelledError before this returns, and later ones fail the same way. Work that cannot be
    // cut short (a script under way) is left to end on its own.
    virtual void cancelRequests();
};
