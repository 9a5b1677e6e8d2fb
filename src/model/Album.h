#pragma once

#include "model/ArtworkImage.h"
#include "model/Enumerations.h"
#include "model/OptionalHash.h"

#include <QList>
#include <QString>
#include <optional>

// One entry of the cover flow: an album, or a single track standing in for its album (then
// trackID is set and equals id, and groupingKey names the track's album). Callers that mean "the
// same album" compare id; == compares every field.
struct Album {
    QString id{};
    QString title{};
    QString artist{};
    std::optional<UrlText> artworkURL{};
    QString groupingKey{};
    // Absent in albums stored before the field existed.
    std::optional<MusicServiceKind> service{};
    std::optional<QString> trackID{};
    std::optional<QList<ArtworkImage>> artworkImages{};

    friend bool operator==(const Album&, const Album&) = default;
};

inline size_t qHash(const Album& album, size_t seed = 0) {
    seed = qHashMulti(seed, album.id, album.title, album.artist);
    seed = qHashOptional(album.artworkURL, seed);
    seed = qHashMulti(seed, album.groupingKey);
    seed = qHashOptional(album.service, seed);
    seed = qHashOptional(album.trackID, seed);
    return qHashOptional(album.artworkImages, seed);
}
