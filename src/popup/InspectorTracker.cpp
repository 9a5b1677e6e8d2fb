#include "popup/InspectorTracker.h"

#include <cmath>

InspectorTracker::InspectorTracker(QObject* parent) : QObject(parent) {}

void InspectorTracker::setHoveredAlbumID(std::optional<QString> id) {
    if (m_hoveredAlbumID == id)
        return;
    m_hoveredAlbumID = std::move(id);
    emit hoveredAlbumIDChanged();
}

void InspectorTracker::setHoveredAlbumIDText(const QString& id) {
    setHoveredAlbumID(id.isNull() ? std::nullopt : std::optional(id));
}

void InspectorTracker::setTiltX(double tilt) {
    if (std::exchange(m_tiltX, tilt) != tilt)
        emit tiltXChanged();
}

void InspectorTracker::setTiltY(double tilt) {
    if (std::exchange(m_tiltY, tilt) != tilt)
        emit tiltYChanged();
}

void InspectorTracker::setEnabled(bool enabled) {
    if (std::exchange(m_enabled, enabled) != enabled)
        emit isEnabledChanged();
}

bool InspectorTracker::isHovered(const QString& albumID, double distance) const {
    return m_enabled && m_hoveredAlbumID == albumID && std::abs(distance) < 0.5;
}
