#pragma once

#include "model/ArtworkCache.h" // artworkThumbnail, the decode itself

// The largest pixel size decoded for a requested cover size: twice the size, never below 128.
int artworkDecodeSize(int requestedSize);
