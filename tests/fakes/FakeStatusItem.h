/*
 * Stands in for the platform tray item: each override only stores what it is given in a public
 * field, and isAvailable answers from `available`, so a test sets availability and reads back the
 * icon, tooltip, menu and whether show was called.
 */
#pragma once

#include "platform/StatusItem.h"

#include <QIcon>
#include <QString>

class QMenu;

// Records what the application does with its tray item.
class FakeStatusItem final : public StatusItem {
    Q_OBJECT
public:
    using StatusItem::StatusItem;

    bool isAvailable() const override { return available; }
    void show() override { shown = true; }
    bool isShown() const override { return shown; }
    void setIcon(const QIcon& newIcon) override { icon = newIcon; }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setMenu(QMenu* newMenu) override { menu = newMenu; }

    bool available = true;
    bool shown = false;
    QIcon icon;
    QString toolTip;
    // Only the pointer is kept; the item does not own or delete the menu.
    QMenu* menu = nullptr;
};
