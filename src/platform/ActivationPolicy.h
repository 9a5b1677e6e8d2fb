#pragma once

// How the application presents itself: an accessory (tray only, no taskbar entry) or a regular
// application while the settings window is open, and bringing it to the front.
class ActivationPolicy {
public:
    enum class Policy { accessory, regular };

    virtual ~ActivationPolicy() = default;
    virtual void setPolicy(Policy policy) = 0;
    [[nodiscard]] virtual Policy policy() const = 0;
    // Brings the application's windows to the front, taking the focus from other applications.
    virtual void activateIgnoringOtherApps() = 0;
};
