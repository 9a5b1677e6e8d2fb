#include "shell/MainMenuShortcuts.h"

#include <QKeyEvent>

namespace {
bool isApplicationAction(MenuAction action) {
    return action == MenuAction::showAbout || action == MenuAction::showPreferences ||
           action == MenuAction::terminate;
}
} // namespace

MainMenuShortcuts::MainMenuShortcuts(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

MenuAction MainMenuShortcuts::actionForKey(const QKeyCombination& key) {
    for (const TopLevelMenu& menu : mainMenu())
        for (const MenuEntry& entry : menu.entries) {
            const QKeySequence sequence = shortcutFor(entry);
            if (isApplicationAction(entry.action) && !sequence.isEmpty() && sequence[0] == key)
                return entry.action;
        }
    return MenuAction::none;
}

bool MainMenuShortcuts::eventFilter(QObject* watched, QEvent* event) {
    // Only the window sees the press once; its focus item would see it again.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const MenuAction action = actionForKey(key->keyCombination());
        if (action != MenuAction::none) {
            m_handler(action);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
