#include "services/applemusic/ArtworkThumbnail.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

int artworkDecodeSize(int requestedSize) {
    return std::max(requestedSize, 64) * 2;
}

namespace {

std::optional<QImage> imageAsItIs(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> artworkThumbnail(const QByteArray& bytes, int maxPixelSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return imageAsItIs(bytes);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // The stored size is before the orientation transform, which may swap the sides; the
    // larger side is what counts, so the swap does not matter here.
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixelSize) {
        size.scale(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
        reader.setScaledSize(size.expandedTo(QSize(1, 1)));
    }
    QImage thumbnail = reader.read();
    if (thumbnail.isNull())
        return imageAsItIs(bytes);
    return thumbnail;
}
