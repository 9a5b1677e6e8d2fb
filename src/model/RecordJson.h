#pragma once

#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "model/ArtworkImage.h"
#include "model/UserPlaylist.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

// The stored JSON form of the library records (album-list snapshots, the track-list cache). Keys
// are the field names; absent optionals are left out. Decoding reads a missing or null optional as
// absent and fails as a whole on a missing required key, a value of the wrong type, an integer
// with a fraction, a URL that is not absolute or an unknown enumeration case. Titles, artists and
// names are cut as a server's are (cutServerText).

QJsonObject toJson(const Album& album);
QJsonObject toJson(const AlbumTrack& track);
QJsonObject toJson(const ArtworkImage& image);
QJsonObject toJson(const UserPlaylist& playlist);
QJsonArray toJsonArray(const QList<Album>& albums);
QJsonArray toJsonArray(const QList<AlbumTrack>& tracks);

std::optional<Album> decodeAlbum(const QJsonValue& json);
std::optional<AlbumTrack> decodeAlbumTrack(const QJsonValue& json);
std::optional<ArtworkImage> decodeArtworkImage(const QJsonValue& json);
std::optional<UserPlaylist> decodeUserPlaylist(const QJsonValue& json);
std::optional<QList<Album>> decodeAlbums(const QJsonValue& json);
std::optional<QList<AlbumTrack>> decodeAlbumTracks(const QJsonValue& json);
