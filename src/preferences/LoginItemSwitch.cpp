#include "preferences/LoginItemSwitch.h"

LoginItemSwitch::LoginItemSwitch(LoginItem loginItem, QObject* parent)
    : QObject(parent), m_loginItem(std::move(loginItem)) {}

void LoginItemSwitch::refresh() {
    if (m_loginItem.isEnabled)
        showLoginItemStatus(m_loginItem.isEnabled());
}

void LoginItemSwitch::showLoginItemStatus(bool enabled) {
    if (enabled == m_loginItemEnabled)
        return;
    m_loginItemEnabled = enabled;
    Q_EMIT loginItemEnabledChanged();
}

void LoginItemSwitch::setLoginItemEnabled(bool on) {
    if (!m_loginItem.setEnabled || !m_loginItem.isEnabled)
        return;
    m_loginItem.setEnabled(on);
    m_loginItemEnabled = m_loginItem.isEnabled();
    // Also when unchanged: the switch has moved, and a refused change must put it back.
    Q_EMIT loginItemEnabledChanged();
}
