#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The main menu kept as data: on the original it is the menu bar's application and Edit menus;
// here its entries are reachable as application shortcuts (Command maps to Ctrl).
enum class MenuAction { none, showAbout, showPreferences, terminate, cut, copy, paste, selectAll };

struct MenuEntry {
    QString title; // empty for a separator
    MenuAction action = MenuAction::none;
    QString keyEquivalent; // one lower-case character (Command implied) or empty

    [[nodiscard]] bool isSeparator() const { return title.isEmpty(); }
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

struct TopLevelMenu {
    QString title; // empty for the application menu
    QList<MenuEntry> entries;
    friend bool operator==(const TopLevelMenu&, const TopLevelMenu&) = default;
};

QList<TopLevelMenu> mainMenu();

// The in-application shortcut of an entry: Ctrl plus its key equivalent; empty when it has none.
QKeySequence shortcutFor(const MenuEntry& entry);
