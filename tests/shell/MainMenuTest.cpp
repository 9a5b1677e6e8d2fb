/*
 * Checks the two top-level menus that mainMenu() builds, entry by entry against fixed rows of
 * title, action and key, and checks which key combinations MainMenuShortcuts::actionForKey turns
 * into menu actions.
 */
#include "shell/MainMenu.h"
#include "shell/MainMenuShortcuts.h"

#include <gtest/gtest.h>

TEST(MainMenu, HasExactlyTheEntriesOfTheTable) {
    const QList<TopLevelMenu> menu = mainMenu();
    // Exactly two menus: index 0 with an empty title, index 1 titled "Edit".
    ASSERT_EQ(menu.size(), 2);

    struct Row {
        const char* title;
        MenuAction action;
        const char* key;
    };
    // The rows with an empty title, action none and no key are expected at positions 1 and 3,
    // between the groups of real entries.
    const Row application[] = {
        {"About Murrelow", MenuAction::showAbout, ""},        {"", MenuAction::none, ""},
        {"Settings\u2026", MenuAction::showPreferences, ","}, {"", MenuAction::none, ""},
        {"Quit Murrelow", MenuAction::terminate, "q"},
    };
    const Row edit[] = {
        {"Cut", MenuAction::cut, "x"},
        {"Copy", MenuAction::copy, "c"},
        {"Paste", MenuAction::paste, "v"},
        {"Select All", MenuAction::selectAll, "a"},
    };
    // A generic lambda, so both arrays fit despite their different lengths; the size is asserted
    // first, so the indexed loop never reads past the entries.
    auto check = [](const TopLevelMenu& top, const auto& rows) {
        ASSERT_EQ(top.entries.size(), qsizetype(std::size(rows)));
        for (size_t i = 0; i < std::size(rows); ++i) {
            const MenuEntry& e = top.entries[qsizetype(i)];
            EXPECT_EQ(e.title, QString::fromUtf8(rows[i].title));
            EXPECT_EQ(e.action, rows[i].action);
            EXPECT_EQ(e.keyEquivalent, QString::fromUtf8(rows[i].key));
        }
    };
    EXPECT_TRUE(menu[0].title.isEmpty());
    check(menu[0], application);
    EXPECT_EQ(menu[1].title, "Edit");
    check(menu[1], edit);
    // A single ellipsis character, not three full stops.
    EXPECT_TRUE(menu[0].entries[2].title.endsWith(QChar(0x2026)));
}

// Only an exact Control modifier maps: Ctrl+Q gives terminate, while plain Q and Ctrl+Shift+Q give
// none, and the Edit keys give none.
TEST(MainMenu, CommandEquivalentsMapToCtrl) {
    const struct {
        QKeyCombination key;
        MenuAction action;
    } cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), MenuAction::showPreferences},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Q), MenuAction::terminate},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Q), MenuAction::none},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Q), MenuAction::none},
        // The Edit entries stay with the focused text field.
        {QKeyCombination(Qt::ControlModifier, Qt::Key_C), MenuAction::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainMenuShortcuts::actionForKey(c.key), c.action);
}
