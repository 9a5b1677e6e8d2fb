/*
 * Caches the system's login-item status, reading it at construction and after each change request,
 * and emits isEnabledChanged only when the reading differs.
 */
#include "shell/LoginItemManager.h"

#include "platform/LoginItemBackend.h"

LoginItemManager::LoginItemManager(LoginItemBackend& backend, QObject* parent)
    : QObject(parent), m_backend(backend), m_enabled(backend.isEnabled()) {}

void LoginItemManager::setEnabled(bool enabled) {
    m_backend.setEnabled(enabled);
    refresh();
}

void LoginItemManager::refresh() {
    const bool enabled = m_backend.isEnabled();
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT isEnabledChanged();
}
