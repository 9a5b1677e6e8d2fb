/*
 * Registers one global hotkey through the backend after checking the combination against the
 * system's enabled symbolic hotkeys and a few Command shortcuts. The backend's press handler is
 * installed once, on the first registration that passes the checks; presses go through a QPointer
 * and run onPressed on a later turn of the main thread, and are dropped once this object is gone.
 * Each registration first drops the previous hotkey and clears lastError, so a refused combination
 * leaves no hotkey and one message.
 */
#include "shell/HotkeyManager.h"

#include "base/KeyCombo.h"
#include "platform/GlobalHotkeyBackend.h"
#include "platform/SymbolicHotkeyTable.h"

#include <QMetaObject>
#include <QPointer>

const QString HotkeyManager::handlerFailedMessage =
    QStringLiteral("Couldn’t install the hotkey handler.");
const QString HotkeyManager::registrationFailedMessage =
    QStringLiteral("That shortcut couldn’t be registered. It may already be taken.");
const QString HotkeyManager::usedBySystemMessage =
    QStringLiteral("That shortcut is already used by macOS.");
const QString HotkeyManager::reservedMessage =
    QStringLiteral("That shortcut is reserved by macOS.");

HotkeyManager::HotkeyManager(GlobalHotkeyBackend& backend, const SymbolicHotkeyTable& systemTable,
                             QObject* parent)
    : QObject(parent), m_backend(backend), m_systemTable(systemTable) {}

void HotkeyManager::setOnPressed(std::function<void()> onPressed) {
    m_onPressed = std::move(onPressed);
}

void HotkeyManager::registerHotkey(KeyCombo combo) {
    // The old hotkey is released even when the new combination is then refused.
    if (m_registered) {
        m_backend.unregisterHotkey();
        m_registered = false;
    }
    m_lastError.reset();

    if (auto conflict = systemConflict(combo.keyCode, combo.carbonModifiers)) {
        m_lastError = conflict;
        return;
    }
    if (!m_handlerInstalled) {
        // A failed install leaves m_handlerInstalled false, so the next registration tries again.
        m_handlerInstalled = m_backend.installHandler([self = QPointer(this)] {
            // Hand the press to the next turn of the main thread: the handler returns first.
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self && self->m_onPressed)
                        self->m_onPressed();
                },
                Qt::QueuedConnection);
        });
        if (!m_handlerInstalled) {
            m_lastError = handlerFailedMessage;
            return;
        }
    }
    // A stored key code the registration cannot take is refused without asking the system.
    const bool representable = combo.keyCode >= 0 && combo.keyCode <= 0xFFFFFFFFLL;
    if (!representable || !m_backend.registerHotkey(combo.keyCode, combo.carbonModifiers)) {
        m_lastError = registrationFailedMessage;
        return;
    }
    m_registered = true;
}

std::optional<QString> HotkeyManager::systemConflict(qint64 keyCode, quint32 modifiers) const {
    const auto table = m_systemTable.symbolicHotkeys();
    // When the system table cannot be read, no conflict is reported and registration goes ahead.
    if (!table)
        return std::nullopt;
    for (const SymbolicHotkey& entry : *table) {
        // Entries not known to be enabled never block a combination.
        if (entry.enabled != true)
            continue;
        // A missing code reads as -1.
        const qint64 code = entry.code.value_or(-1);
        if (entry.modifiers) {
            // Modifier values outside 32 bits are skipped rather than truncated into a false
            // match.
            if (*entry.modifiers < 0 || *entry.modifiers > 0xFFFFFFFFLL)
                continue;
            if (code == keyCode && quint32(*entry.modifiers) == modifiers)
                return usedBySystemMessage;
        } else if (modifiers == 0 && code == keyCode) {
            return usedBySystemMessage;
        }
    }
    static constexpr qint64 reservedWithCommand[] = {4, 12, 13, 46, 48, 49}; // H Q W M Tab Space
    // Only Command alone is reserved: Command+Shift with one of these keys passes this check.
    if (modifiers == KeyCombo::command)
        for (qint64 reserved : reservedWithCommand)
            if (keyCode == reserved)
                return reservedMessage;
    return std::nullopt;
}
