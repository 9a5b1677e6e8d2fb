/*
 * Holds one album track and makes it usable as a hash key: equality compares every field, and
 * qHash folds in the same fields with databaseID last, so equal tracks hash the same.
 */
#pragma once

#include "model/OptionalHash.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// One track of an album.
struct AlbumTrack {
    QString id{};
    QString title{};
    QString artist{};
    qint64 durationSeconds = 0;
    qint64 trackNumber = 0;
    qint64 discNumber = 0;
    // The Music app's database identifier, when known.
    std::optional<qint64> databaseID{};

    friend bool operator==(const AlbumTrack&, const AlbumTrack&) = default;
};

inline size_t qHash(const AlbumTrack& track, size_t seed = 0) {
    seed = qHashMulti(seed, track.id, track.title, track.artist, track.durationSeconds,
                      track.trackNumber, track.discNumber);
    return qHashOptional(track.databaseID, seed);
}
