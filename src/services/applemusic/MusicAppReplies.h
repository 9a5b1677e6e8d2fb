#pragma once

#include "model/Album.h"
#include "model/UserPlaylist.h"

#include <QList>
#include <QStringView>

// The playlists a user may choose: two-field lines (name, persistent ID) but "Library" and
// "Pendrel", sorted by name ignoring case; equal names keep the reply's order.
QList<UserPlaylist> parsePlaylists(QStringView reply);

// One single-track album per six-field line (name, artist, album, album artist, persistent ID,
// duration) with a name and a persistent ID; a persistent ID met again is skipped.
QList<Album> parseTrackAlbums(QStringView reply);
