#pragma once

#include <QHashFunctions>
#include <QString>

// A playlist the user can choose as the source of the cover flow.
struct UserPlaylist {
    QString id;
    QString name;

    friend bool operator==(const UserPlaylist&, const UserPlaylist&) = default;
};

inline size_t qHash(const UserPlaylist& playlist, size_t seed = 0) {
    return qHashMulti(seed, playlist.id, playlist.name);
}
