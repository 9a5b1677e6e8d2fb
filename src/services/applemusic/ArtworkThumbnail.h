#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// The largest pixel size decoded for a requested cover size: twice the size, never below 128.
int artworkDecodeSize(int requestedSize);

// The artwork bytes decoded with their orientation applied and scaled down (never up) so that
// neither side exceeds `maxPixelSize`; when that decode fails, the bytes decoded as they are.
// None when nothing can read them. Blocking: call off the main thread.
std::optional<QImage> artworkThumbnail(const QByteArray& bytes, int maxPixelSize);
