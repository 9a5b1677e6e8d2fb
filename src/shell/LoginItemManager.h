#pragma once

#include <QObject>

class LoginItemBackend;

// Whether the program starts at login, published for the tray menu's check mark and the settings
// page. The value always mirrors the system's record as last read: a refused change simply leaves
// it where the system has it.
class LoginItemManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
public:
    explicit LoginItemManager(LoginItemBackend& backend, QObject* parent = nullptr);

    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    // Asks the system for the change, then reads its status anew; failures are not reported.
    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void isEnabledChanged();

private:
    LoginItemBackend& m_backend;
    bool m_enabled;
};
