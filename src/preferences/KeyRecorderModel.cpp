/*
 * Turns key events into a recorded KeyCombo while recording is on. handle sends key-down events to
 * keyDown and all other events to flagsChanged. Both finish through take, which stores the
 * combination and ends recording, so one event completes at most one recording. carbonMask and
 * modifierFlags convert between an event's modifier flags and a combination's Carbon mask through
 * one shared table.
 */
#include "preferences/KeyRecorderModel.h"

#include <array>
#include <utility>

namespace {
// Each row pairs an event flag with its Carbon bit, and both conversions walk this table, so a row
// added here works in both directions.
constexpr std::array<std::pair<quint64, quint32>, 4> flagBits{{
    {KeyEvent::commandFlag, KeyCombo::command},
    {KeyEvent::shiftFlag, KeyCombo::shift},
    {KeyEvent::optionFlag, KeyCombo::option},
    {KeyEvent::controlFlag, KeyCombo::control},
}};
} // namespace

// The recorder starts idle, holding a default combination chosen by kind, until setCombo gives it
// the binding's value.
KeyRecorderModel::KeyRecorderModel(Kind kind)
    : m_kind(kind),
      m_combo(kind == Kind::shortcut ? KeyCombo{38, KeyCombo::option | KeyCombo::command}
                                     : KeyCombo{36, 0}) {}

quint32 KeyRecorderModel::carbonMask(quint64 modifierFlags) {
    quint32 mask = 0;
    for (const auto& [flag, bit] : flagBits)
        if (modifierFlags & flag)
            mask |= bit;
    return mask;
}

quint64 KeyRecorderModel::modifierFlags(quint32 carbonMask) {
    quint64 flags = 0;
    for (const auto& [flag, bit] : flagBits)
        if (carbonMask & bit)
            flags |= flag;
    return flags;
}

std::optional<KeyCombo> KeyRecorderModel::handle(const KeyEvent& event) {
    if (!m_recording)
        return std::nullopt;
    return event.type == KeyEvent::Type::keyDown ? keyDown(event) : flagsChanged(event);
}

std::optional<KeyCombo> KeyRecorderModel::keyDown(const KeyEvent& event) {
    if (event.keyCode == escapeKeyCode) {
        m_recording = false;
        return std::nullopt;
    }
    const quint32 mask = carbonMask(event.modifierFlags);
    if (m_kind == Kind::shortcut && mask == 0)
        return std::nullopt; // a global shortcut needs a modifier: keep waiting
    return take({event.keyCode, mask});
}

std::optional<KeyCombo> KeyRecorderModel::flagsChanged(const KeyEvent& event) {
    // Only the single-key recorder takes a bare modifier. The range check keeps the quint16 cast
    // below from truncating a code.
    if (m_kind != Kind::singleKey || event.keyCode < 0 || event.keyCode > 0xffff)
        return std::nullopt;
    const std::optional<KeyCombo> alone = KeyCombo::modifierKey(quint16(event.keyCode));
    if (!alone)
        return std::nullopt; // Caps Lock, the function key or another key
    const quint64 own = modifierFlags(alone->carbonModifiers);
    // A flags-changed event comes on both press and release. The key counts as down only while all
    // of its own flags are set: pressing Shift leaves the Shift flag set, and releasing it clears
    // that flag.
    if ((event.modifierFlags & own) != own)
        return std::nullopt; // the key went up
    return take(*alone);
}

QString KeyRecorderModel::text() const {
    if (m_recording)
        return m_kind == Kind::shortcut ? QStringLiteral("Press a shortcut…")
                                        : QStringLiteral("Press a key…");
    return m_kind == Kind::shortcut ? m_combo.displayString() : m_combo.singleKeyDisplayString();
}

std::optional<KeyCombo> KeyRecorderModel::take(KeyCombo combo) {
    m_combo = combo;
    m_recording = false;
    return combo;
}
