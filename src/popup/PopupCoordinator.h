#pragma once

#include "base/KeyCombo.h"
#include "popup/ScrollInput.h"

class FeatureRegistry;
class PopupPanelController;
class PopupViewModel;
class SettingsStore;

// Decides which keys, wheel and pinch events of the panel belong to the cover flow and hands them
// to the view model: the tracklist and confirm combinations (a lone modifier fires on its flag
// change, any other on key-down; the tracklist wins when both are the same), the arrows, Escape,
// and the pinch that opens and closes the tracklist. Does nothing until a view model is attached.
class PopupCoordinator {
public:
    // A pinch must sum past this to open (or, inwards, to close) the tracklist.
    static constexpr double pinchThreshold = 0.05;
    // Smaller steps are noise and do not count.
    static constexpr double pinchNoise = 0.001;

    PopupCoordinator(PopupPanelController& panel, const SettingsStore& settings,
                     const FeatureRegistry& registry);

    void attachViewModel(PopupViewModel& viewModel) { m_viewModel = &viewModel; }
    void detachViewModel() { m_viewModel = nullptr; }

    // A modifier key went down or up.
    void flagsChanged(const KeyEvent& event);
    // A key went down; false when nothing used it.
    bool keyDown(const KeyEvent& event);
    // Everything but Escape: the combinations and the arrows.
    bool handleKeyDown(const KeyEvent& event);
    // A wheel or touchpad scroll; false when the event is the open tracklist's to scroll.
    bool scrollWheel(const ScrollInput& input);
    // A pinch step; true when it opened or closed the tracklist.
    bool handleMagnify(ScrollPhases phase, double magnification);
    void toggleTrackList();

    [[nodiscard]] double magnifyAccumulated() const { return m_magnifyAccumulated; }
    void resetPinch() { m_magnifyAccumulated = 0; }

private:
    [[nodiscard]] bool trackListOpen() const;
    void confirmOrPlaySelected();

    PopupPanelController& m_panel;
    const SettingsStore& m_settings;
    const FeatureRegistry& m_registry;
    PopupViewModel* m_viewModel = nullptr;
    double m_magnifyAccumulated = 0;
};
