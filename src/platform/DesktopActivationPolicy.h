#pragma once

#include "platform/ActivationPolicy.h"

// On X11 the taskbar entry belongs to each window (the panel is a tool window), so the policy is
// only remembered here for the windows that ask; activating raises the application's visible
// windows.
class DesktopActivationPolicy final : public ActivationPolicy {
public:
    void setPolicy(Policy policy) override { m_policy = policy; }
    [[nodiscard]] Policy policy() const override { return m_policy; }
    void activateIgnoringOtherApps() override;

private:
    Policy m_policy = Policy::regular;
};
