#pragma once

#include "base/KeyCombo.h"

#include <QObject>
#include <QString>
#include <optional>

class HotkeyRegistrar;
class SettingsStore;

// The recorded global shortcut: stored, registered, and the registration's message shown. Every
// take registers, the stored combination too: a shortcut another program held at launch is retried
// by recording it again.
class HotkeyRegistration final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hotkeyError READ hotkeyError NOTIFY hotkeyErrorChanged)

public:
    HotkeyRegistration(SettingsStore& settings, HotkeyRegistrar& hotkey, QObject* parent = nullptr);

    [[nodiscard]] QString hotkeyError() const { return m_hotkeyError.value_or(QString()); }

    // Shows the message of the last registration, whoever made it.
    void showLastError();

    // Stores and registers the recorded shortcut, and shows the registration's message.
    Q_INVOKABLE void setHotkey(int keyCode, int modifiers);

Q_SIGNALS:
    void hotkeyErrorChanged();

private:
    void setHotkeyError(std::optional<QString> error);

    SettingsStore& m_settings;
    HotkeyRegistrar& m_hotkey;
    std::optional<QString> m_hotkeyError;
};
