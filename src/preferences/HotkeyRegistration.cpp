#include "preferences/HotkeyRegistration.h"

#include "model/SettingsStore.h"

HotkeyRegistration::HotkeyRegistration(SettingsStore& settings, Hotkey hotkey, QObject* parent)
    : QObject(parent), m_settings(settings), m_hotkey(std::move(hotkey)) {}

void HotkeyRegistration::showLastError() {
    setHotkeyError(m_hotkey.lastError ? m_hotkey.lastError() : std::nullopt);
}

void HotkeyRegistration::setHotkey(int keyCode, int modifiers) {
    const KeyCombo combo{keyCode, quint32(modifiers)};
    m_settings.setHotkey(combo);
    if (!m_hotkey.registerHotkey)
        return;
    m_hotkey.registerHotkey(combo);
    showLastError();
}

void HotkeyRegistration::setHotkeyError(std::optional<QString> error) {
    if (error == m_hotkeyError)
        return;
    m_hotkeyError = std::move(error);
    Q_EMIT hotkeyErrorChanged();
}
