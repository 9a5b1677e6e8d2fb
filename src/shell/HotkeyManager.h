#pragma once

#include "shell/HotkeyRegistrar.h"

#include <QObject>
#include <QString>
#include <optional>

class GlobalHotkeyBackend;
class SymbolicHotkeyTable;

// The global shortcut that summons the panel. Registering replaces the shortcut held before;
// a combination the system keeps for itself is refused. The outcome is kept as lastError for
// the settings page.
class HotkeyManager final : public QObject, public HotkeyRegistrar {
    Q_OBJECT
public:
    static const QString handlerFailedMessage;
    static const QString registrationFailedMessage;
    static const QString usedBySystemMessage;
    static const QString reservedMessage;

    HotkeyManager(GlobalHotkeyBackend& backend, const SymbolicHotkeyTable& systemTable,
                  QObject* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed) override;
    void registerHotkey(KeyCombo combo) override;
    [[nodiscard]] std::optional<QString> lastError() const override { return m_lastError; }
    [[nodiscard]] bool isRegistered() const { return m_registered; }

    // The message when the system uses or reserves the combination, else nothing.
    [[nodiscard]] std::optional<QString> systemConflict(qint64 keyCode, quint32 modifiers) const;

private:
    GlobalHotkeyBackend& m_backend;
    const SymbolicHotkeyTable& m_systemTable;
    std::function<void()> m_onPressed;
    bool m_handlerInstalled = false;
    bool m_registered = false;
    std::optional<QString> m_lastError;
};
