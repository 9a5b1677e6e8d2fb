#pragma once

#include "model/Enumerations.h"

#include <QRectF>
#include <QSizeF>

// The floating panel's sizes and placement, in device-independent pixels.
namespace PanelGeometry {

// The panel for the cards in window mode or cards only.
QSizeF panelSize(ViewSize size, WindowMode mode);
// The corner radius of the glass behind the cards in window mode.
double glassCornerRadius(ViewSize size);
// The panel while the tracklist is open: smaller for an album that stands for one track.
QSizeF trackListSize(bool singleTrack);
// `size` centred in `area`; with `rounded` the origin snaps to whole pixels, halves away from zero.
QRectF centredIn(const QRectF& area, const QSizeF& size, bool rounded);

} // namespace PanelGeometry
