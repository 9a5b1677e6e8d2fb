#pragma once

// What the shell needs of the floating cover-flow panel: the summon toggle works on these.
class PanelController {
public:
    virtual ~PanelController() = default;
    // Creates the panel, hidden, if it does not exist yet.
    virtual void ensurePanel() = 0;
    [[nodiscard]] virtual bool isFadingOut() const = 0;
    [[nodiscard]] virtual bool isPanelVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// The one toggle of the hotkey, the gesture and the tray menu's "Show Murrelow": a summon during
// the fade-out hides at once instead of bringing the panel back.
void togglePanel(PanelController& panel);
