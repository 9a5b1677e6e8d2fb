#include "shell/MainMenuShortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {
bool isApplicationAction(MenuAction action) {
    return action == MenuAction::showAbout || action == MenuAction::showPreferences ||
           action == MenuAction::terminate;
}

// Asks the window's focus item first, as a shortcut of the window would: a field recording a
// key combination claims every key, a text field the keys it edits with.
bool focusClaims(QWindow& window, const QKeyEvent& key) {
    QObject* focus = window.focusObject();
    if (!focus || focus == &window)
        return false;
    QKeyEvent claim(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
                    key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                    key.count());
    claim.ignore();
    QCoreApplication::sendEvent(focus, &claim);
    return claim.isAccepted();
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
        if (action != MenuAction::none && !focusClaims(*static_cast<QWindow*>(watched), *key)) {
            m_handler(action);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
