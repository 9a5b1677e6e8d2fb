#pragma once

#include "model/Album.h"
#include "model/Enumerations.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The rules of the cover flow's album list as plain functions. The list is circular and the
// scroll position counts cards anywhere on the number line; the centre card is the nearest whole
// position, wrapped onto the list.

// The whole number nearest to `position`, halves away from zero (2.5 gives 3, -0.5 gives -1).
double nearestCard(double position);

// The centre card of `count` albums at `position`; 0 for an empty list or a position that is not a
// number or infinite.
qsizetype centreIndex(double position, qsizetype count);

std::optional<qsizetype> indexOfAlbum(const QList<Album>& albums, const QString& id);
// The first album whose id or grouping key is `id`, so that an album standing for one track is
// found by the id of its album.
std::optional<qsizetype> indexOfNowPlaying(const QList<Album>& albums, const QString& id);

// The albums on show with the scroll position.
struct AlbumListState {
    QList<Album> albums;
    double position = 0;

    [[nodiscard]] qsizetype currentIndex() const { return centreIndex(position, albums.size()); }
    [[nodiscard]] const Album* currentAlbum() const;
    [[nodiscard]] std::optional<QString> currentAlbumID() const;
};

// Moves the centre back onto the album `id` when the list changed under it and it is still there.
void keepCentreOn(AlbumListState& state, const std::optional<QString>& id);

// Drops the albums of other services and repeated albums (the first stays); a centre album that
// survives stays in the centre.
void purgeOtherServiceAlbums(AlbumListState& state, MusicServiceKind service);

// The albums of a page that belong to `service` and are not on show yet, first occurrence only,
// in page order.
QList<Album> newAlbumsOfPage(const QList<Album>& page, const QList<Album>& onShow,
                             MusicServiceKind service);

// The albums of `service`, in order (what a snapshot of that service holds).
QList<Album> albumsOfService(const QList<Album>& albums, MusicServiceKind service);

// New albums that a refresh hands over to be merged, with what it knew when it asked for them.
struct LoadedAlbums {
    QList<Album> albums;
    // The centre album to keep in place; absent on a first fill.
    std::optional<QString> centreID;
    bool firstFill = false;
    std::optional<QString> nowPlayingID;
    // The centre before the refresh started.
    std::optional<QString> centreBefore;
    qsizetype indexBefore = 0;
};

enum class CentrePlacement {
    // The centre album stayed (only a move to keep it on the same album, if any).
    unchanged,
    // A first fill chose the centre: the now-playing album, the earlier centre or the first card.
    firstFill,
    // A later page brought the now-playing album, and the centre moved to it.
    nowPlaying,
};

// Appends loaded albums, purges, and places the centre. `placed` is the refresh's placement
// flag: once set, the centre no longer moves to the now-playing album.
CentrePlacement applyLoadedAlbums(AlbumListState& state, bool& placed, const LoadedAlbums& loaded,
                                  MusicServiceKind service);

// The end of a refresh that ran to the end of its source: removes the albums of `service` that it
// did not list, keeps the centre album in the centre, and brings the position back onto the
// list's indices without changing the centre card. False (and no change) when nothing was listed.
bool removeUnlistedAlbums(AlbumListState& state, const QSet<QString>& listedIDs,
                          MusicServiceKind service);
