/*
 * Builds covers from JPEG bytes or from an image, and decodes them back at the size a view needs.
 * Each constructed cover takes the next number from a process-wide atomic counter as its serial,
 * so the first is 1 and a default cover keeps 0. All of it blocks; building from bytes decodes
 * them once to check them and to learn their size.
 */
#include "model/Cover.h"

#include "model/ArtworkCache.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<quint64> lastSerial{0};
} // namespace

Cover::Cover(QByteArray bytes, QSize size)
    : m_bytes(std::move(bytes)), m_size(size), m_serial(++lastSerial) {}

std::optional<Cover> Cover::fromEncoded(QByteArray bytes) {
    const std::optional<QImage> image = artworkThumbnail(bytes, ArtworkCache::diskThumbnailSize);
    if (!image)
        return std::nullopt;
    return Cover(std::move(bytes), image->size());
}

std::optional<Cover> Cover::encode(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(ArtworkCache::jpegQuality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    bytes.squeeze(); // the buffer grew by doubling; a library's worth of covers stays
    const QSize size = ArtworkCache::downscaledSize(image.size(), ArtworkCache::diskThumbnailSize)
                           .value_or(QSize());
    return Cover(std::move(bytes), size);
}

QImage Cover::decode() const {
    return decodeToFill({});
}

QImage Cover::decodeToFill(QSize box) const {
    // With no box, or no size known (encode stores an empty size when downscaledSize gives none),
    // it decodes at the full thumbnail size.
    if (box.isEmpty() || m_size.isEmpty())
        return artworkThumbnail(m_bytes, ArtworkCache::diskThumbnailSize).value_or(QImage());
    // The larger ratio makes the image cover the box: a 600×400 cover for a 150×150 box gives
    // max(0.25, 0.375) = 0.375, so the longer side decodes at 225, giving 225×150.
    const double scale =
        std::max(double(box.width()) / m_size.width(), double(box.height()) / m_size.height());
    const double longer = std::ceil(scale * std::max(m_size.width(), m_size.height()));
    return artworkThumbnail(m_bytes, std::min(longer, ArtworkCache::diskThumbnailSize))
        .value_or(QImage());
}
