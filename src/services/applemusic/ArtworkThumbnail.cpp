/*
 * Doubles the requested size after raising it to at least 64, so 100 gives 200 and 10 gives 128.
 */
#include "services/applemusic/ArtworkThumbnail.h"

#include <algorithm>

int artworkDecodeSize(int requestedSize) {
    return std::max(requestedSize, 64) * 2;
}
