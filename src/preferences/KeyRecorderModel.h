#pragma once

#include "base/KeyCombo.h"

#include <QString>
#include <optional>

// The logic of a recorder field that sets a key combination by pressing it. The shortcut
// recorder takes a key only with a modifier held; the key recorder takes any key, and a modifier
// key on its own the moment it goes down. Escape cancels; losing the focus ends recording without
// a change. Events reaching an idle recorder are swallowed.
class KeyRecorderModel {
public:
    enum class Kind { shortcut, singleKey };
    static constexpr qint64 escapeKeyCode = 53;

    explicit KeyRecorderModel(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool recording() const { return m_recording; }
    [[nodiscard]] KeyCombo combo() const { return m_combo; }
    // The binding's value; it wins over what the field showed.
    void setCombo(KeyCombo combo) { m_combo = combo; }

    // A click on the field (also while recording).
    void startRecording() { m_recording = true; }
    // The field lost the focus, or the user clicked elsewhere.
    void stopRecording() { m_recording = false; }

    // Returns the combination the event completes, if any.
    std::optional<KeyCombo> handle(const KeyEvent& event);

    // What the field shows: the prompt while recording, else the combination.
    [[nodiscard]] QString text() const;

    // The Carbon mask of an event's modifier flags; other flags are ignored.
    static quint32 carbonMask(quint64 modifierFlags);
    static quint64 modifierFlags(quint32 carbonMask);

private:
    std::optional<KeyCombo> keyDown(const KeyEvent& event);
    std::optional<KeyCombo> flagsChanged(const KeyEvent& event);
    std::optional<KeyCombo> take(KeyCombo combo);

    Kind m_kind;
    bool m_recording = false;
    KeyCombo m_combo;
};
