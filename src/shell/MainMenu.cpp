/*
 * Builds the main menu as plain data and turns an entry's one-character key equivalent into a Ctrl
 * shortcut, empty for separators and other entries without one.
 */
#include "shell/MainMenu.h"

QList<TopLevelMenu> mainMenu() {
    // A default entry has an empty title, which isSeparator reads as a separator.
    const MenuEntry separator{};
    return {
        {QString(),
         {
             {QStringLiteral("About Murrelow"), MenuAction::showAbout, QString()},
             separator,
             {QStringLiteral("Settings\u2026"), MenuAction::showPreferences, QStringLiteral(",")},
             separator,
             {QStringLiteral("Quit Murrelow"), MenuAction::terminate, QStringLiteral("q")},
         }},
        {QStringLiteral("Edit"),
         {
             {QStringLiteral("Cut"), MenuAction::cut, QStringLiteral("x")},
             {QStringLiteral("Copy"), MenuAction::copy, QStringLiteral("c")},
             {QStringLiteral("Paste"), MenuAction::paste, QStringLiteral("v")},
             {QStringLiteral("Select All"), MenuAction::selectAll, QStringLiteral("a")},
         }},
    };
}

QKeySequence shortcutFor(const MenuEntry& entry) {
    if (entry.keyEquivalent.isEmpty())
        return {};
    // For example "q" becomes "Ctrl+Q", parsed as portable rather than localized text.
    return QKeySequence(QStringLiteral("Ctrl+") + entry.keyEquivalent.toUpper(),
                        QKeySequence::PortableText);
}
