#include "preferences/LoginItemSwitch.h"

#include "preferences/PreferencesReach.h"

LoginItemSwitch::LoginItemSwitch(LoginItemAccess& loginItem, QObject* parent)
    : QObject(parent), m_loginItem(loginItem) {}

void LoginItemSwitch::refresh() {
    showLoginItemStatus(m_loginItem.readLoginItemEnabled());
}

void LoginItemSwitch::showLoginItemStatus(bool enabled) {
    if (enabled == m_loginItemEnabled)
        return;
    m_loginItemEnabled = enabled;
    Q_EMIT loginItemEnabledChanged();
}

void LoginItemSwitch::setLoginItemEnabled(bool on) {
    m_loginItem.setLoginItemEnabled(on);
    m_loginItemEnabled = m_loginItem.readLoginItemEnabled();
    // Also when unchanged: the switch has moved, and a refused change must put it back.
    Q_EMIT loginItemEnabledChanged();
}
