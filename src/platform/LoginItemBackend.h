#pragma once

// The system's record of whether the program starts when the user logs in.
class LoginItemBackend {
public:
    virtual ~LoginItemBackend() = default;
    // Read anew from the system at every call.
    [[nodiscard]] virtual bool isEnabled() const = 0;
    // Asks the system to start (or no longer start) the program at login; false when refused.
    virtual bool setEnabled(bool enabled) = 0;
};
