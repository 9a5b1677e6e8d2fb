#pragma once

#include "model/UrlText.h"

#include <QHashFunctions>
#include <QtGlobal>

// One artwork size a service offers for an album.
struct ArtworkImage {
    qint64 width = 0;
    UrlText url;

    friend bool operator==(const ArtworkImage&, const ArtworkImage&) = default;
};

inline size_t qHash(const ArtworkImage& image, size_t seed = 0) {
    return qHashMulti(seed, image.width, image.url);
}
