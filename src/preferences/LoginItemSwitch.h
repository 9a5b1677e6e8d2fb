#pragma once

#include <QObject>

class LoginItemAccess;

// The "Open at login" switch: the login item's real status, read anew when the window comes on
// screen and after every change, so a refused change puts the switch back.
class LoginItemSwitch final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loginItemEnabled READ loginItemEnabled NOTIFY loginItemEnabledChanged)

public:
    explicit LoginItemSwitch(LoginItemAccess& loginItem, QObject* parent = nullptr);

    [[nodiscard]] bool loginItemEnabled() const { return m_loginItemEnabled; }

    // The status read anew.
    void refresh();
    // The login item changed elsewhere (the tray menu's entry).
    void showLoginItemStatus(bool enabled);

    Q_INVOKABLE void setLoginItemEnabled(bool on);

Q_SIGNALS:
    void loginItemEnabledChanged();

private:
    LoginItemAccess& m_loginItem;
    bool m_loginItemEnabled = false;
};
