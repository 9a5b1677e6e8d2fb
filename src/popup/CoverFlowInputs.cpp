/*
 * Holds five input objects by QPointer and rewires on every swap. connectInputs drops each earlier
 * connection and connects the new objects' signals to changed, so a listener hears one signal
 * whatever moved. A change to the inspector setting goes through followInspectorSetting instead,
 * which also switches and clears the inspector. displayTargets and hoverContext read the current
 * state into plain structs for CoverFlowDisplay and trackHover. displayTargets dereferences the
 * view model and the settings without checks; hoverContext copes with any input being absent.
 */
#include "popup/CoverFlowInputs.h"

#include "model/ArtworkStore.h"
#include "popup/CoverFlowLayout.h"

CoverFlowInputs::CoverFlowInputs(QObject* parent) : QObject(parent) {}

// Setting the same object again does nothing. Any other object, null included, rewires all the
// connections, not just its own.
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
    // Every connection is dropped first, so a replaced object can no longer reach changed and no
    // signal is connected twice.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    const auto onChange = [this] { Q_EMIT changed(); };
    if (m_viewModel) {
        // The motion, tracklist, playback and artwork objects are reached through the view model,
        // so they are watched only while a view model is set.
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
        // Without an artwork store, no artwork change is watched.
        if (m_viewModel->artworkStore())
            m_connections << connect(m_viewModel->artworkStore(), &ArtworkStore::changed, this,
                                     onChange);
    }
    if (m_settings) {
        for (auto signal : {&SettingsStore::viewSizeChanged, &SettingsStore::windowModeChanged,
                            &SettingsStore::showAlbumTextChanged})
            m_connections << connect(m_settings, signal, this, onChange);
        // Not wired straight to changed, because the inspector has to be switched first, in
        // followInspectorSetting.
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
        // Once settings, registry and inspector are all present, the inspector is brought in line
        // with both the setting and the module. With either of the first two missing, it is left
        // as it was.
        if (m_settings && m_registry)
            m_inspector->setEnabled(m_settings->inspectorEnabled() &&
                                    m_registry->inspectorModuleEnabled());
    }
    // Emitted after every rewiring, even when an input became null.
    Q_EMIT rewired();
}

void CoverFlowInputs::followInspectorSetting() {
    if (!m_inspector)
        return;
    // m_settings is read without a check because this slot is connected only while settings are
    // set.
    if (m_settings->inspectorEnabled()) {
        // With no registry, the module counts as on.
        m_inspector->setEnabled(!m_registry || m_registry->inspectorModuleEnabled());
    } else {
        m_inspector->setEnabled(false);
        // Turning the setting off also forgets the hovered album and the tilt, so no card stays
        // tilted.
        clearHover(*m_inspector);
    }
    // Emitted after the inspector is updated, so listeners see its new enabled state.
    Q_EMIT changed();
}

bool CoverFlowInputs::trackListShown() const {
    return m_viewModel &&
           (m_viewModel->trackList()->isOpen() || m_viewModel->trackList()->trackListAnimating());
}

CoverFlowDisplay::Targets CoverFlowInputs::displayTargets() const {
    const PopupViewModel& vm = *m_viewModel;
    const CoverFlowMotion& motion = *vm.motion();
    const auto current = vm.currentAlbum();
    CoverFlowDisplay::Targets targets;
    targets.position = vm.position();
    targets.positionCurve = vm.positionAnimation();
    targets.scrollSpeed = motion.scrollSpeed();
    targets.arrowDropplet = motion.arrowDropplet();
    targets.arrowDroppletCurve = motion.arrowDroppletAnimation();
    targets.confirming = vm.playback()->confirming();
    targets.trackListOpen = vm.trackList()->isOpen();
    // The centre card counts as hovered only when the inspector names the current album's id.
    targets.hovered = m_inspector && current && m_inspector->isHovered(current->id, 0);
    targets.tiltX = m_inspector ? m_inspector->tiltX() : 0;
    targets.tiltY = m_inspector ? m_inspector->tiltY() : 0;
    targets.trackListShown = trackListShown();
    // Computed once and used twice: the caption check here and the caption reset in
    // CoverFlowDisplay::follow both read this same value.
    targets.captionOn = captionVisible(m_settings->showAlbumText(), targets.trackListShown,
                                       motion.isScrolling(), vm.position());
    return targets;
}

HoverContext CoverFlowInputs::hoverContext(QSizeF view, double card) const {
    HoverContext context;
    context.view = view;
    context.card = card;
    if (m_viewModel) {
        context.trackListOpen = m_viewModel->trackList()->isOpen();
        // The same 300 and 500 sides that placeCard gives a single-track and a full card back.
        context.flippedSize = m_viewModel->trackList()->trackListIsSingleTrack() ? 300 : 500;
        context.isScrolling = m_viewModel->motion()->isScrolling();
        context.hasAlbums = !m_viewModel->albums().isEmpty();
        if (const auto current = m_viewModel->currentAlbum())
            context.currentAlbumID = current->id;
    }
    // Without settings, the inspector setting counts as off; without a registry, the module counts
    // as on.
    context.inspectorSetting = m_settings && m_settings->inspectorEnabled();
    context.inspectorModule = !m_registry || m_registry->inspectorModuleEnabled();
    return context;
}
