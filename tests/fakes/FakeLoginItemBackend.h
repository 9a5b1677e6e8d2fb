#pragma once

#include "platform/LoginItemBackend.h"

// A login item whose system status the test sets; `refuseEnabling` makes registration leave it
// off, as a system that asks for the user's approval first does.
class FakeLoginItemBackend final : public LoginItemBackend {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override {
        ++requests;
        if (on && refuseEnabling)
            return false;
        enabled = on;
        return true;
    }

    bool enabled = false;
    bool refuseEnabling = false;
    int requests = 0;
};
