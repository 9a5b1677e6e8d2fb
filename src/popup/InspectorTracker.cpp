/*
 * The hover-state setters compare with the stored value and emit their signals only on a real
 * change. The QML-facing id text maps a null QString to no hovered card, so an empty but non-null
 * string still counts as an id.
 */
#include "popup/InspectorTracker.h"

#include <cmath>

InspectorTracker::InspectorTracker(QObject* parent) : QObject(parent) {}

void InspectorTracker::setHoveredAlbumID(std::optional<QString> id) {
    if (m_hoveredAlbumID == id)
        return;
    m_hoveredAlbumID = std::move(id);
    Q_EMIT hoveredAlbumIDChanged();
}

void InspectorTracker::setHoveredAlbumIDText(const QString& id) {
    setHoveredAlbumID(id.isNull() ? std::nullopt : std::optional(id));
}

void InspectorTracker::setTiltX(double tilt) {
    if (std::exchange(m_tiltX, tilt) != tilt)
        Q_EMIT tiltXChanged();
}

void InspectorTracker::setTiltY(double tilt) {
    if (std::exchange(m_tiltY, tilt) != tilt)
        Q_EMIT tiltYChanged();
}

void InspectorTracker::setEnabled(bool enabled) {
    if (std::exchange(m_enabled, enabled) != enabled)
        Q_EMIT isEnabledChanged();
}

bool InspectorTracker::isHovered(const QString& albumID, double distance) const {
    // Needs tracking enabled and the same id. A distance of -0.4 passes; 0.5 or -0.5 does not.
    return m_enabled && m_hoveredAlbumID == albumID && std::abs(distance) < 0.5;
}
