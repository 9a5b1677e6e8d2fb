/*
 * Turns key, wheel and pinch input into cover-flow and tracklist actions on the attached view
 * model, or into hide and close requests on the panel controller. Both combinations are read from
 * the settings store at every event, so a changed setting applies at once. A false result lets the
 * caller pass the event on to the items.
 */
#include "popup/PopupCoordinator.h"

#include "model/SettingsStore.h"
#include "popup/FeatureRegistry.h"
#include "popup/PopupPanelController.h"
#include "popup/PopupViewModel.h"

#include <cmath>

namespace {
constexpr qint64 escapeKey = 53;
constexpr qint64 leftArrow = 123;
constexpr qint64 rightArrow = 124;
constexpr qint64 downArrow = 125;
constexpr qint64 upArrow = 126;
} // namespace

PopupCoordinator::PopupCoordinator(PopupPanelController& panel, const SettingsStore& settings,
                                   const FeatureRegistry& registry)
    : m_panel(panel), m_settings(settings), m_registry(registry) {}

bool PopupCoordinator::trackListOpen() const {
    return m_viewModel && m_viewModel->trackList()->isOpen();
}

// The confirm combination plays the selected track while the tracklist is open, and otherwise
// confirms the centre album.
void PopupCoordinator::confirmOrPlaySelected() {
    if (trackListOpen())
        m_viewModel->trackList()->playSelectedTrack();
    else
        m_viewModel->playback()->confirm();
}

void PopupCoordinator::flagsChanged(const KeyEvent& event) {
    if (!m_viewModel)
        return;
    const KeyCombo tracklist = m_settings.tracklistKey();
    // Checked before confirm, so when both settings name the same modifier the tracklist toggles
    // and confirm never fires.
    if (tracklist.isModifierOnly() && tracklist.matches(event)) {
        toggleTrackList();
        return;
    }
    const KeyCombo confirm = m_settings.confirmKey();
    if (confirm.isModifierOnly() && confirm.matches(event))
        confirmOrPlaySelected();
}

bool PopupCoordinator::keyDown(const KeyEvent& event) {
    if (event.keyCode == escapeKey) {
        // Escape counts as used even with no view model, so it never reaches the items.
        if (!m_viewModel)
            return true;
        if (trackListOpen())
            m_panel.closeTrackListAnimated();
        else
            m_panel.hide();
        return true;
    }
    return m_viewModel && handleKeyDown(event);
}

bool PopupCoordinator::handleKeyDown(const KeyEvent& event) {
    const KeyCombo tracklist = m_settings.tracklistKey();
    if (!tracklist.isModifierOnly() && tracklist.matches(event)) {
        toggleTrackList();
        return true;
    }
    const KeyCombo confirm = m_settings.confirmKey();
    if (!confirm.isModifierOnly() && confirm.matches(event)) {
        confirmOrPlaySelected();
        return true;
    }
    // With the tracklist closed only left and right step the cover flow (right is +1, left is -1);
    // up and down go on to the items.
    if (!trackListOpen()) {
        if (event.keyCode == rightArrow || event.keyCode == leftArrow) {
            m_viewModel->motion()->step(event.keyCode == rightArrow ? 1 : -1);
            return true;
        }
        return false;
    }
    switch (event.keyCode) {
    case rightArrow:
    case downArrow:
        m_viewModel->trackList()->moveTrackSelection(1);
        return true;
    case leftArrow:
    case upArrow:
        m_viewModel->trackList()->moveTrackSelection(-1);
        return true;
    default:
        return false;
    }
}

void PopupCoordinator::toggleTrackList() {
    if (!m_registry.trackListModuleEnabled())
        return;
    if (trackListOpen())
        m_panel.closeTrackListAnimated();
    else
        m_viewModel->trackList()->openTrackList();
}

bool PopupCoordinator::scrollWheel(const ScrollInput& input) {
    if (!m_viewModel)
        return true;
    // The open tracklist scrolls itself, so the wheel is passed on; with no view model the event
    // is swallowed.
    if (trackListOpen())
        return false;
    m_viewModel->motion()->scroll(input);
    return true;
}

bool PopupCoordinator::handleMagnify(ScrollPhases phase, double magnification) {
    if (!m_viewModel || !m_registry.trackListModuleEnabled())
        return false;
    // The reset comes before the noise check, so even a tiny first step of a pinch starts the sum
    // from zero.
    if (phase.testFlag(ScrollPhase::began))
        m_magnifyAccumulated = 0;
    if (std::abs(magnification) < pinchNoise)
        return false;
    // Example: steps of 0.02, 0.02 and 0.02 sum to 0.06, past pinchThreshold 0.05, and open the
    // tracklist on the third; closing needs the sum to fall below -0.05.
    m_magnifyAccumulated += magnification;
    bool used = false;
    if (!trackListOpen() && m_magnifyAccumulated > pinchThreshold) {
        m_magnifyAccumulated = 0;
        m_viewModel->trackList()->openTrackList();
        used = true;
    } else if (trackListOpen() && m_magnifyAccumulated < -pinchThreshold) {
        m_magnifyAccumulated = 0;
        m_panel.closeTrackListAnimated();
        used = true;
    }
    if (phase.testFlag(ScrollPhase::ended))
        m_magnifyAccumulated = 0;
    return used;
}
