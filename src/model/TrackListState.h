#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"

#include <QList>
#include <QString>
#include <optional>

// The tracklist on the back of the centre card.
struct TrackListState {
    Album album;
    QList<AlbumTrack> tracks;
    // Index into tracks.
    qint64 selectedIndex = 0;
    // The track playing now, when it belongs to this album.
    std::optional<QString> playingTrackID;
};
