#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>
#include <optional>

// A keyboard event as the panel matches it: a macOS virtual key code and device-independent
// modifier flags, either a key going down or a modifier key going down or up.
struct KeyEvent {
    enum class Type { keyDown, flagsChanged };

    static constexpr quint64 capsLockFlag = 0x10000;
    static constexpr quint64 shiftFlag = 0x20000;
    static constexpr quint64 controlFlag = 0x40000;
    static constexpr quint64 optionFlag = 0x80000;
    static constexpr quint64 commandFlag = 0x100000;
    static constexpr quint64 numericPadFlag = 0x200000;
    static constexpr quint64 functionFlag = 0x800000;
    // The flags a combination compares; the others (Caps Lock, keypad, Function) never count.
    static constexpr quint64 comboFlagsMask = 0x1E0000;

    Type type = Type::keyDown;
    qint64 keyCode = 0;
    quint64 modifierFlags = 0;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A key combination as stored: a macOS virtual key code and a Carbon modifier mask.
struct KeyCombo {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    qint64 keyCode = 0;
    quint32 carbonModifiers = 0;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;

    // Modifier glyphs (Control, Option, Shift, Command) followed by the key's name: "⌥⌘J".
    [[nodiscard]] QString displayString() const;
    // A lone modifier shows as its one glyph ("⇧"); anything else as displayString().
    [[nodiscard]] QString singleKeyDisplayString() const;
    // The key's printed name, or "Key " and the code for keys without one.
    static QString keyName(qint64 keyCode);
    // A modifier key on its own with its own modifier bit; none for other keys (Caps Lock too).
    static std::optional<KeyCombo> modifierKey(quint16 keyCode);
    // Whether the code is one of the eight modifier keys (left and right Command, Shift, Option,
    // Control).
    static bool isModifierKeyCode(qint64 keyCode);
    // The combination is a modifier key alone; such a combination fires on flag changes.
    [[nodiscard]] bool isModifierOnly() const { return isModifierKeyCode(keyCode); }
    // Whether the event fires this combination. A lone modifier accepts either side's key and
    // extra modifiers; an ordinary key wants exactly its modifiers, Return and keypad Enter alike.
    [[nodiscard]] bool matches(const KeyEvent& event) const;
};

inline size_t qHash(const KeyCombo& combo, size_t seed = 0) {
    return qHashMulti(seed, combo.keyCode, combo.carbonModifiers);
}
