#pragma once

#include <QObject>

class QIcon;
class QMenu;

// The application's item in the system tray (the menu bar's status item on the original).
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StatusItem() override = default;

    // False when the desktop has no tray to show the item in.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    virtual void show() = 0;
    [[nodiscard]] virtual bool isShown() const = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // The menu the item opens; the item does not take ownership.
    virtual void setMenu(QMenu* menu) = 0;

Q_SIGNALS:
    // The item was clicked (primary button).
    void activated();
};
