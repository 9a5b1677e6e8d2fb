#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "model/TrackListState.h"

#include <QString>
#include <optional>

// The rules of the tracklist on the back of the centre card, as plain functions.

// The list of an album that stands for one track: that track alone, made from the album.
QList<AlbumTrack> singleTrackList(const Album& album);

// `index` moved by `step`, wrapping round both ends of a list of `count` (> 0).
qint64 wrappedIndex(qint64 index, qint64 step, qint64 count);

// Marks the playing track when it is one of the list's, and selects it while the selection is
// still on the first row.
void markPlayingTrack(TrackListState& state, const std::optional<QString>& playingTrackID);

// Whether the tracklist is open for the album `albumID`.
bool isOpenFor(const std::optional<TrackListState>& state, const QString& albumID);
