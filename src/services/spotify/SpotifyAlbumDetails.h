#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"

#include <QList>
#include <QStringList>

// An album with its tracks as Spotify's metadata gives them.
struct SpotifyAlbumDetails {
    Album album;              // service = spotify
    QList<AlbumTrack> tracks; // by disc, then track number
    QStringList trackIDs;     // base-62 IDs in disc and track order, also of incomplete tracks
};
