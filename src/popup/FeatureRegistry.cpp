#include "popup/FeatureRegistry.h"

FeatureRegistry::FeatureRegistry(QObject* parent) : QObject(parent) {}

void FeatureRegistry::setSoundsModuleEnabled(bool on) {
    if (std::exchange(m_sounds, on) != on)
        emit soundsModuleEnabledChanged();
}

void FeatureRegistry::setCaptionModuleEnabled(bool on) {
    if (std::exchange(m_caption, on) != on)
        emit captionModuleEnabledChanged();
}

void FeatureRegistry::setInspectorModuleEnabled(bool on) {
    if (std::exchange(m_inspector, on) != on)
        emit inspectorModuleEnabledChanged();
}

void FeatureRegistry::setTrackListModuleEnabled(bool on) {
    if (std::exchange(m_trackList, on) != on)
        emit trackListModuleEnabledChanged();
}
