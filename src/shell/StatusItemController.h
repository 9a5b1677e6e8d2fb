#pragma once

#include <QObject>

class StatusItem;

// The application's tray item: put in the tray at launch.
class StatusItemController final : public QObject {
    Q_OBJECT
public:
    explicit StatusItemController(StatusItem& item, QObject* parent = nullptr);

    // Puts the item in the tray with the application's icon.
    void setup();

private:
    StatusItem& m_item;
};
