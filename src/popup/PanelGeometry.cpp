/*
 * Fixed panel sizes for each view size, smaller in window mode than with the cards alone, along
 * with the glass corner radii and the tracklist sizes. A helper centres a size in an area.
 */
#include "popup/PanelGeometry.h"

#include <cmath>

namespace PanelGeometry {

QSizeF panelSize(ViewSize size, WindowMode mode) {
    const bool window = mode == WindowMode::window;
    switch (size) {
    case ViewSize::small:
        return window ? QSizeF(530, 240) : QSizeF(784, 330);
    case ViewSize::medium:
        return window ? QSizeF(660, 300) : QSizeF(980, 412);
    case ViewSize::big:
        return window ? QSizeF(795, 360) : QSizeF(1176, 495);
    }
    // Every enumerator returns above, so reaching this line would need a value outside the enum.
    Q_UNREACHABLE();
}

double glassCornerRadius(ViewSize size) {
    switch (size) {
    case ViewSize::small:
        return 28;
    case ViewSize::medium:
        return 35;
    case ViewSize::big:
        return 42;
    }
    Q_UNREACHABLE();
}

QSizeF trackListSize(bool singleTrack) {
    return singleTrack ? QSizeF(405, 335) : QSizeF(605, 535);
}

QRectF centredIn(const QRectF& area, const QSizeF& size, bool rounded) {
    // For example, area (0, 0, 1000, 500) with size 405x335 gives origin (297.5, 82.5); rounding
    // turns it into (298, 83).
    QPointF origin = area.center() - QPointF(size.width() / 2, size.height() / 2);
    if (rounded)
        origin = QPointF(std::round(origin.x()), std::round(origin.y()));
    return QRectF(origin, size);
}

} // namespace PanelGeometry
