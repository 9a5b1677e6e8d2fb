#pragma once

#include <QtGlobal>
#include <optional>

// Stored shortcuts keep macOS virtual key codes (the ANSI layout's positions); the keyboard here
// speaks Linux evdev codes. Both directions are by physical position, not by the printed letter.
// An X11 keycode is the evdev code + 8.
std::optional<int> evdevCodeForMacKeyCode(qint64 macKeyCode);
std::optional<qint64> macKeyCodeForEvdevCode(int evdevCode);
