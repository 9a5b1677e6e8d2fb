#include "shell/TrayIconArt.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal pointSide = 16;
constexpr int coverScale = 2;
} // namespace

QImage ringTrayImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / pointSide, side / pointSide);
    const QPointF centre(8, 8);
    painter.setPen(QPen(Qt::white, 1.25));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 6.5, 6.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 1.0, 1.0);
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
    image.setDevicePixelRatio(coverScale);

    const int side = std::min(cover.width(), cover.height());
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
