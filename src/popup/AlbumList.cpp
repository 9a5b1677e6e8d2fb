/*
 * These are plain functions over AlbumListState, the cover flow's albums plus a fractional scroll
 * position. centreIndex maps any position onto the circular list, and the lookup helpers find
 * albums by id or grouping key. The merge helpers append, purge or remove albums, and each then
 * calls keepCentreOn to put the position back on the album that was centred before the change.
 */
#include "popup/AlbumList.h"

#include "model/AlbumMetadataCache.h"

#include <cmath>

double nearestCard(double position) {
    return std::round(position);
}

qsizetype centreIndex(double position, qsizetype count) {
    if (count <= 0 || !std::isfinite(position))
        return 0;
    // fmod keeps the sign of the rounded position: -1 with 5 albums gives -1, and adding count and
    // taking % again gives 4. Position 7.4 with 5 albums rounds to 7, and fmod gives 2.
    const double remainder = std::fmod(nearestCard(position), double(count));
    return (qsizetype(remainder) + count) % count;
}

std::optional<qsizetype> indexOfAlbum(const QList<Album>& albums, const QString& id) {
    for (qsizetype i = 0; i < albums.size(); ++i)
        if (albums[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<qsizetype> indexOfNowPlaying(const QList<Album>& albums, const QString& id) {
    for (qsizetype i = 0; i < albums.size(); ++i)
        if (albums[i].id == id || albums[i].groupingKey == id)
            return i;
    return std::nullopt;
}

const Album* AlbumListState::currentAlbum() const {
    // A non-empty list makes currentIndex a valid index here.
    return albums.isEmpty() ? nullptr : &albums[currentIndex()];
}

std::optional<QString> AlbumListState::currentAlbumID() const {
    const Album* album = currentAlbum();
    return album ? std::optional(album->id) : std::nullopt;
}

void keepCentreOn(AlbumListState& state, const std::optional<QString>& id) {
    // Nothing happens when there is no id or the centre already shows it. An id no longer in the
    // list leaves the position as it is.
    if (!id || state.currentAlbumID() == id)
        return;
    if (const auto index = indexOfAlbum(state.albums, *id))
        state.position = double(*index);
}

void purgeOtherServiceAlbums(AlbumListState& state, MusicServiceKind service) {
    const std::optional<QString> centre = state.currentAlbumID();
    QList<Album> kept;
    kept.reserve(state.albums.size());
    QSet<QString> seen;
    for (const Album& album : std::as_const(state.albums)) {
        if (!isFromService(album, service) || seen.contains(album.id))
            continue;
        seen.insert(album.id);
        kept.append(album);
    }
    // The list is assigned only when something was dropped.
    if (kept.size() != state.albums.size())
        state.albums = std::move(kept);
    keepCentreOn(state, centre);
}

QList<Album> newAlbumsOfPage(const QList<Album>& page, const QList<Album>& onShow,
                             MusicServiceKind service) {
    QSet<QString> known;
    known.reserve(onShow.size() + page.size());
    for (const Album& album : onShow)
        known.insert(album.id);
    QList<Album> fresh;
    for (const Album& album : page) {
        if (!isFromService(album, service) || known.contains(album.id))
            continue;
        // Adding each kept id to known also drops repeats within the page itself, not only albums
        // already on show.
        known.insert(album.id);
        fresh.append(album);
    }
    return fresh;
}

QList<Album> albumsOfService(const QList<Album>& albums, MusicServiceKind service) {
    QList<Album> result;
    for (const Album& album : albums)
        if (isFromService(album, service))
            result.append(album);
    return result;
}

CentrePlacement applyLoadedAlbums(AlbumListState& state, bool& placed, const LoadedAlbums& loaded,
                                  MusicServiceKind service) {
    // Appending may bring repeats and other services' albums. The purge removes them before the
    // centre goes back onto loaded.centreID.
    state.albums.append(loaded.albums);
    purgeOtherServiceAlbums(state, service);
    keepCentreOn(state, loaded.centreID);

    if (loaded.firstFill && !state.albums.isEmpty()) {
        const auto nowPlaying = loaded.nowPlayingID
                                    ? indexOfNowPlaying(state.albums, *loaded.nowPlayingID)
                                    : std::nullopt;
        const auto before =
            loaded.centreBefore ? indexOfAlbum(state.albums, *loaded.centreBefore) : std::nullopt;
        // On a first fill the order is the now-playing album, then the centre from before the
        // refresh, else the first card. Only the first two set placed.
        if (nowPlaying) {
            state.position = double(*nowPlaying);
            placed = true;
        } else if (before) {
            state.position = double(*before);
            placed = true;
        } else {
            state.position = 0;
        }
        return CentrePlacement::firstFill;
    }

    // After the first fill, the centre jumps to the now-playing album only while nothing has
    // placed it yet. The centre index must also still equal the one recorded when the refresh
    // began.
    if (placed || !loaded.nowPlayingID || state.currentIndex() != loaded.indexBefore)
        return CentrePlacement::unchanged;
    const auto nowPlaying = indexOfNowPlaying(state.albums, *loaded.nowPlayingID);
    if (!nowPlaying)
        return CentrePlacement::unchanged;
    state.position = double(*nowPlaying);
    placed = true;
    return CentrePlacement::nowPlaying;
}

bool removeUnlistedAlbums(AlbumListState& state, const QSet<QString>& listedIDs,
                          MusicServiceKind service) {
    // An empty set means nothing was listed, so a refresh that listed nothing can never empty the
    // list.
    if (listedIDs.isEmpty())
        return false;
    const std::optional<QString> centre = state.currentAlbumID();
    state.albums.removeIf([&](const Album& album) {
        return isFromService(album, service) && !listedIDs.contains(album.id);
    });
    keepCentreOn(state, centre);
    if (!state.albums.isEmpty()) {
        // Whole turns of the circular list only, so the centre card stays the same.
        const qsizetype count = state.albums.size();
        const double nearest = nearestCard(state.position);
        const double index = double(centreIndex(nearest, count));
        // The shift is by whole cards. Position 12.3 over 5 albums has nearest 12 and index 2,
        // giving 2.3 with the fraction kept. A non-finite position becomes index 0.
        state.position = std::isfinite(nearest) ? state.position + index - nearest : index;
    }
    return true;
}
