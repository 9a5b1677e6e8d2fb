#include "shell/StatusItemController.h"

#include "platform/StatusItem.h"
#include "shell/TrayIconArt.h"

StatusItemController::StatusItemController(StatusItem& item, QObject* parent)
    : QObject(parent), m_item(item) {}

void StatusItemController::setup() {
    m_item.setIcon(applicationTrayIcon());
    m_item.setToolTip(QStringLiteral("Murrelow"));
    m_item.show();
}
