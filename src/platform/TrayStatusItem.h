#pragma once

#include "platform/StatusItem.h"

#include <QMenu>
#include <QPointer>

class QSystemTrayIcon;

// The tray item over QSystemTrayIcon. A primary click opens the same menu as the context click,
// at the pointer, as a click on a menu-bar item does.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    [[nodiscard]] bool isAvailable() const override;
    void show() override;
    [[nodiscard]] bool isShown() const override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setMenu(QMenu* menu) override;

private:
    QSystemTrayIcon* m_tray;
    QPointer<QMenu> m_menu;
};
