#pragma once

#include "base/KeyCombo.h"

#include <Qt>
#include <optional>
#include <set>

class QKeyEvent;

// Turns Qt key presses and releases into the events the panel matches combinations against:
// macOS key codes by physical position and device-independent modifier flags. Qt has no event for
// a modifier going down or up on its own, so a modifier press or release becomes a flags-changed
// event, with flags from the modifier keys this translator saw go down and not up again. Caps Lock
// is a lock, never a key going down: its press is a flags-changed event too.
class KeyTranslator {
public:
    // A key press or release as Qt reports it; the scan code is the X11 keycode (evdev + 8).
    struct Press {
        int qtKey = 0;
        quint32 nativeScanCode = 0;
        Qt::KeyboardModifiers modifiers;
        bool down = true;
        bool autoRepeat = false;
    };

    std::optional<KeyEvent> translate(const QKeyEvent& event);
    std::optional<KeyEvent> translate(const Press& press);
    // The window lost the keyboard: nothing counts as held any more.
    void reset() { m_held.clear(); }

    // The key's position as a macOS key code: from the scan code where it names a key, else from
    // the Qt key as it sits on an ANSI keyboard.
    static std::optional<qint64> macKeyCode(const Press& press);
    static quint64 flagsOf(Qt::KeyboardModifiers modifiers);

private:
    [[nodiscard]] quint64 heldFlags() const;

    std::set<qint64> m_held;
};
