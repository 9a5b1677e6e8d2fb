#pragma once

#include "base/KeyCombo.h"

#include <QString>
#include <functional>
#include <optional>

// The global shortcut: one combination at a time, calling back on the main thread when pressed.
class HotkeyRegistrar {
public:
    virtual ~HotkeyRegistrar() = default;
    // Replaces (and releases) any earlier callback.
    virtual void setOnPressed(std::function<void()> onPressed) = 0;
    // A failure is kept as the registrar's last error, not thrown.
    virtual void registerHotkey(KeyCombo combo) = 0;
    // The message of the last failed registration; absent after a success.
    [[nodiscard]] virtual std::optional<QString> lastError() const = 0;
};
