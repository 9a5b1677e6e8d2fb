#pragma once

#include "model/Album.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <optional>

// The id of the library album a now-playing reply (album, artist, album artist) stands for: the
// first album keyed by album and album artist (or artist when that is empty), else by album and
// artist, else titled like the album; else that first key itself. None for any other reply.
std::optional<QString> nowPlayingAlbumID(QStringView reply, const QList<Album>& library);

// Whether a playing-state reply ("yes", persistent ID, album, artist) shows the album playing:
// a known track of it plays, or a track whose album and artist match its title and artist
// ignoring case.
bool playingStateShowsAlbum(QStringView reply, const Album& album, const QStringList& knownIDs);
