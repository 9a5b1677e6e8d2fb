#pragma once

#include "platform/StatusItem.h"

class QSystemTrayIcon;

class TrayStatusItem final : public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    void show() override;
    bool isShown() const override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setMenu(QMenu* menu) override;

private:
    QSystemTrayIcon* m_tray;
};
