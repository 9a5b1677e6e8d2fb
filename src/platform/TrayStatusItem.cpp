/*
 * Wraps a QSystemTrayIcon. The setters pass straight through, and the constructor's slot turns a
 * primary click into a popup of the menu given to setMenu, followed by the activated signal.
 */
#include "platform/TrayStatusItem.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TrayStatusItem::TrayStatusItem(QObject* parent)
    : StatusItem(parent), m_tray(new QSystemTrayIcon(this)) {
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger)
            return;
        // m_menu is a QPointer, so a destroyed menu reads as null. A menu that is already open is
        // not popped up again.
        if (m_menu && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
        Q_EMIT activated();
    });
}

bool TrayStatusItem::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
void TrayStatusItem::show() {
    m_tray->show();
}
bool TrayStatusItem::isShown() const {
    return m_tray->isVisible();
}
void TrayStatusItem::setIcon(const QIcon& icon) {
    m_tray->setIcon(icon);
}
void TrayStatusItem::setToolTip(const QString& text) {
    m_tray->setToolTip(text);
}

void TrayStatusItem::setMenu(QMenu* menu) {
    m_menu = menu;
    m_tray->setContextMenu(menu);
}
