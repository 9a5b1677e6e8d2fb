/*
 * Setters for the four module switches. Each one swaps in the new value with std::exchange and
 * emits its change signal only when the old value differed, so setting a switch to the value it
 * already holds sends no signal.
 */
#include "popup/FeatureRegistry.h"

FeatureRegistry::FeatureRegistry(QObject* parent) : QObject(parent) {}

void FeatureRegistry::setSoundsModuleEnabled(bool on) {
    if (std::exchange(m_sounds, on) != on)
        Q_EMIT soundsModuleEnabledChanged();
}

void FeatureRegistry::setCaptionModuleEnabled(bool on) {
    if (std::exchange(m_caption, on) != on)
        Q_EMIT captionModuleEnabledChanged();
}

void FeatureRegistry::setInspectorModuleEnabled(bool on) {
    if (std::exchange(m_inspector, on) != on)
        Q_EMIT inspectorModuleEnabledChanged();
}

void FeatureRegistry::setTrackListModuleEnabled(bool on) {
    if (std::exchange(m_trackList, on) != on)
        Q_EMIT trackListModuleEnabledChanged();
}
