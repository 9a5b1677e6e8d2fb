/*
 * Updates shown and radius separately, and each emits only on a change. Hiding leaves the radius
 * alone, so showing again with the same radius emits only shownChanged.
 */
#include "popup/PanelGlass.h"

void PanelGlass::set(std::optional<double> cornerRadius) {
    if (cornerRadius.has_value() != m_shown) {
        m_shown = cornerRadius.has_value();
        Q_EMIT shownChanged();
    }
    if (cornerRadius && *cornerRadius != m_radius) {
        m_radius = *cornerRadius;
        Q_EMIT radiusChanged();
    }
}
