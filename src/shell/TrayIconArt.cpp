#include "shell/TrayIconArt.h"

#include <QPainter>
#include <QPixmap>

namespace {
QPixmap drawRecord(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0xf2, 0xf2));
    painter.drawEllipse(disc);
    const qreal label = side * 0.34;
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QRectF((side - label) / 2, (side - label) / 2, label, label));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const qreal hole = side * 0.12;
    painter.drawEllipse(QRectF((side - hole) / 2, (side - hole) / 2, hole, hole));
    return pixmap;
}
} // namespace

QIcon applicationTrayIcon() {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(drawRecord(side));
    return icon;
}
