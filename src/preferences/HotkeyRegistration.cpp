/*
 * Stores a recorded shortcut, registers it with the registrar, and then copies the registrar's
 * last error into the `hotkeyError` property.
 */
#include "preferences/HotkeyRegistration.h"

#include "model/SettingsStore.h"
#include "shell/HotkeyRegistrar.h"

HotkeyRegistration::HotkeyRegistration(SettingsStore& settings, HotkeyRegistrar& hotkey,
                                       QObject* parent)
    : QObject(parent), m_settings(settings), m_hotkey(hotkey) {}

void HotkeyRegistration::showLastError() {
    setHotkeyError(m_hotkey.lastError());
}

void HotkeyRegistration::setHotkey(int keyCode, int modifiers) {
    const KeyCombo combo{keyCode, quint32(modifiers)};
    // The combination is stored whatever the registration's outcome.
    m_settings.setHotkey(combo);
    m_hotkey.registerHotkey(combo);
    showLastError();
}

void HotkeyRegistration::setHotkeyError(std::optional<QString> error) {
    // An empty optional equals an empty optional, so a repeated error, or a repeated absence of
    // one, emits nothing.
    if (error == m_hotkeyError)
        return;
    m_hotkeyError = std::move(error);
    Q_EMIT hotkeyErrorChanged();
}
