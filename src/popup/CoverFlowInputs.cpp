#include "popup/CoverFlowInputs.h"

#include "model/ArtworkStore.h"
#include "popup/CoverFlowHover.h"

CoverFlowInputs::CoverFlowInputs(QObject* parent) : QObject(parent) {}

template <typename Input> void CoverFlowInputs::replace(QPointer<Input>& stored, Input* input) {
    if (stored == input)
        return;
    stored = input;
    connectInputs();
}

void CoverFlowInputs::setViewModel(PopupViewModel* model) {
    replace(m_viewModel, model);
}

void CoverFlowInputs::setSettings(SettingsStore* settings) {
    replace(m_settings, settings);
}

void CoverFlowInputs::setRegistry(FeatureRegistry* registry) {
    replace(m_registry, registry);
}

void CoverFlowInputs::setInspector(InspectorTracker* inspector) {
    replace(m_inspector, inspector);
}

void CoverFlowInputs::setClock(AnimationClock* clock) {
    replace(m_clock, clock);
}

void CoverFlowInputs::connectInputs() {
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    const auto onChange = [this] { Q_EMIT changed(); };
    if (m_viewModel) {
        for (auto signal : {&PopupViewModel::albumsChanged, &PopupViewModel::positionChanged})
            m_connections << connect(m_viewModel, signal, this, onChange);
        for (auto signal :
             {&CoverFlowMotion::scrollSpeedChanged, &CoverFlowMotion::isScrollingChanged,
              &CoverFlowMotion::isArrowMoveChanged, &CoverFlowMotion::arrowDroppletChanged})
            m_connections << connect(m_viewModel->motion(), signal, this, onChange);
        for (auto signal :
             {&TrackListController::isOpenChanged, &TrackListController::trackListAnimatingChanged,
              &TrackListController::trackListIsSingleTrackChanged})
            m_connections << connect(m_viewModel->trackList(), signal, this, onChange);
        m_connections << connect(m_viewModel->playback(), &PlaybackController::confirmingChanged,
                                 this, onChange);
        if (m_viewModel->artworkStore())
            m_connections << connect(m_viewModel->artworkStore(), &ArtworkStore::changed, this,
                                     onChange);
    }
    if (m_settings) {
        for (auto signal : {&SettingsStore::viewSizeChanged, &SettingsStore::windowModeChanged,
                            &SettingsStore::showAlbumTextChanged})
            m_connections << connect(m_settings, signal, this, onChange);
        m_connections << connect(m_settings, &SettingsStore::inspectorEnabledChanged, this,
                                 &CoverFlowInputs::followInspectorSetting);
    }
    if (m_registry)
        m_connections << connect(m_registry, &FeatureRegistry::captionModuleEnabledChanged, this,
                                 onChange);
    if (m_inspector) {
        for (auto signal :
             {&InspectorTracker::hoveredAlbumIDChanged, &InspectorTracker::tiltXChanged,
              &InspectorTracker::tiltYChanged, &InspectorTracker::isEnabledChanged})
            m_connections << connect(m_inspector, signal, this, onChange);
        if (m_settings && m_registry)
            m_inspector->setEnabled(m_settings->inspectorEnabled() &&
                                    m_registry->inspectorModuleEnabled());
    }
    Q_EMIT rewired();
}

void CoverFlowInputs::followInspectorSetting() {
    if (!m_inspector)
        return;
    if (m_settings->inspectorEnabled()) {
        m_inspector->setEnabled(!m_registry || m_registry->inspectorModuleEnabled());
    } else {
        m_inspector->setEnabled(false);
        clearHover(*m_inspector);
    }
    Q_EMIT changed();
}
