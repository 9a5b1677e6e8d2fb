/*
 * Paints the tray icons with QPainter: the ring is drawn in a 16-unit space scaled to the
 * requested pixel side, and a cover is cropped and clipped into a 16-point image at double
 * density.
 */
#include "shell/TrayIconArt.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The icon's side in points; at coverScale pixels per point a cover image is 32 pixels square.
constexpr qreal pointSide = 16;
constexpr int coverScale = 2;
} // namespace

QImage ringTrayImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At side 24 the scale is 1.5, so the ring's 13-unit diameter spans 19.5 pixels.
    painter.scale(side / pointSide, side / pointSide);
    const QPointF centre(8, 8);
    constexpr qreal ringRadius = 6.5;
    constexpr qreal ringWidth = 1.25;
    constexpr qreal dotRadius = 1.0;
    // Trays here do not tint icons to their panel: a dark rim under the white keeps the ring
    // readable on light panels and disappears into dark ones.
    constexpr qreal rimWidth = 1.0;
    const QColor rim(0, 0, 0, 230);
    // The rim pass draws first and wider, the stroke 3.25 instead of 1.25 and the dot radius 2
    // instead of 1, so the white pass leaves a one-unit dark edge.
    for (const auto& [colour, widen] :
         {std::pair{rim, rimWidth}, std::pair{QColor(Qt::white), 0.0}}) {
        painter.setPen(QPen(colour, ringWidth + 2 * widen));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, ringRadius, ringRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre, dotRadius + widen, dotRadius + widen);
    }
    return image;
}

QIcon ringTrayIcon() {
    QIcon icon;
    for (int side : {16, 22, 24, 32})
        icon.addPixmap(QPixmap::fromImage(ringTrayImage(side)));
    return icon;
}

std::optional<QImage> coverTrayImage(const QImage& cover) {
    if (cover.isNull() || cover.width() <= 0 || cover.height() <= 0)
        return std::nullopt;
    const int pixels = int(pointSide) * coverScale;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    // With the ratio at 2 the painter works in points: target is 16 by 16 over 32 by 32 pixels.
    image.setDevicePixelRatio(coverScale);

    const int side = std::min(cover.width(), cover.height());
    // For a 300 by 200 cover, side is 200 and the square starts at (50, 0).
    const QRect square((cover.width() - side) / 2, (cover.height() - side) / 2, side, side);
    const QRectF target(0, 0, pointSide, pointSide);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, 2, 2);
    painter.setClipPath(clip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(target, cover, square);
    painter.end();
    return image;
}

std::optional<QIcon> coverTrayIcon(const QImage& cover) {
    auto image = coverTrayImage(cover);
    if (!image)
        return std::nullopt;
    return QIcon(QPixmap::fromImage(*image));
}
