/*
 * Checks HotkeyManager against a FakeBackend that logs each install, register and unregister call,
 * and a FakeTable that plays the system's list of symbolic hotkeys. Registering installs the press
 * handler once and drops the shortcut registered before. It refuses combos the table lists,
 * reserved combos and key codes that don't fit, leaving none active. lastError holds the latest
 * failure's message, and a success clears it. A press posts the action to the main thread's event
 * queue instead of running it inside the handler.
 */
#include "shell/HotkeyManager.h"
#include "platform/GlobalHotkeyBackend.h"
#include "platform/SymbolicHotkeyTable.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// canInstall and refuse script failures. active tracks whether a grab is held, so tests can see
// that a refusal also dropped the earlier shortcut.
struct FakeBackend final : GlobalHotkeyBackend {
    bool installHandler(std::function<void()> onPressed) override {
        calls << "install";
        if (!canInstall)
            return false;
        handler = std::move(onPressed);
        return true;
    }
    bool registerHotkey(qint64 code, quint32 modifiers) override {
        calls << QStringLiteral("register %1 %2").arg(code).arg(modifiers);
        if (refuse)
            return false;
        active = true;
        return true;
    }
    void unregisterHotkey() override {
        calls << "unregister";
        active = false;
    }

    QStringList calls;
    std::function<void()> handler;
    bool canInstall = true;
    bool refuse = false;
    bool active = false;
};

struct FakeTable final : SymbolicHotkeyTable {
    std::optional<QList<SymbolicHotkey>> symbolicHotkeys() const override { return entries; }
    // Defaults to a readable, empty table; resetting it to nullopt makes it unreadable.
    std::optional<QList<SymbolicHotkey>> entries = QList<SymbolicHotkey>{};
};

constexpr KeyCombo optionCommandJ{38, KeyCombo::option | KeyCombo::command};
constexpr KeyCombo commandSpace{49, KeyCombo::command};

class HotkeyManagerTest : public ::testing::Test {
protected:
    FakeBackend backend;
    FakeTable table;
    // The manager is constructed from backend and table, so both are declared before it.
    HotkeyManager manager{backend, table};
};

TEST_F(HotkeyManagerTest, RegistersAndFiresOnTheNextTurnOfTheMainThread) {
    int presses = 0;
    manager.setOnPressed([&] { ++presses; });
    manager.registerHotkey(optionCommandJ);
    EXPECT_FALSE(manager.lastError());
    EXPECT_TRUE(backend.active);
    EXPECT_EQ(backend.calls, (QStringList{"install", "register 38 2304"}));

    // Calling the stored handler stands in for the backend's press. The action runs only after
    // processEvents.
    backend.handler();
    EXPECT_EQ(presses, 0) << "the handler returns before the action runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);

    manager.setOnPressed(nullptr); // a press without an action does nothing
    backend.handler();
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
}

TEST_F(HotkeyManagerTest, RegisteringAgainReplacesTheShortcut) {
    manager.registerHotkey(optionCommandJ);
    // The second call unregisters the first grab before registering again, and install appears
    // only once.
    manager.registerHotkey(optionCommandJ);
    EXPECT_FALSE(manager.lastError());
    EXPECT_EQ(backend.calls,
              (QStringList{"install", "register 38 2304", "unregister", "register 38 2304"}))
        << "the handler is installed once";
}

TEST_F(HotkeyManagerTest, RefusalsLeaveNoShortcutActive) {
    struct Case {
        const char* what;
        QList<SymbolicHotkey> table;
        KeyCombo combo;
        std::optional<QString> message;
    };
    // Only the enabled entry makes the combo count as used by the system.
    const QList<SymbolicHotkey> systemUsesOptionCommandJ{
        {false, 38, 2304}, // disabled entries do not count
        {true, 38, 2304},
    };
    // An entry with no modifiers blocks only the bare key. An entry whose modifiers exceed 32 bits
    // is ignored, so {38, 0} registers. Key codes beyond 32 bits or below zero fail without a
    // register call.
    const Case cases[] = {
        {"listed by the system", systemUsesOptionCommandJ, optionCommandJ,
         HotkeyManager::usedBySystemMessage},
        {"listed without modifiers, asked bare",
         {{true, 38, std::nullopt}},
         {38, 0},
         HotkeyManager::usedBySystemMessage},
        {"listed without modifiers, asked with some",
         {{true, 38, std::nullopt}},
         optionCommandJ,
         std::nullopt},
        {"modifiers out of range", {{true, 38, 0x1'0000'0000LL}}, {38, 0}, std::nullopt},
        {"⌘Space reserved", {}, commandSpace, HotkeyManager::reservedMessage},
        {"⌘Q reserved", {}, {12, KeyCombo::command}, HotkeyManager::reservedMessage},
        {"⌘⇧H allowed", {}, {4, KeyCombo::command | KeyCombo::shift}, std::nullopt},
        {"key code beyond 32 bits",
         {},
         {0x1'0000'0000LL, 0},
         HotkeyManager::registrationFailedMessage},
        {"negative key code", {}, {-1, 0}, HotkeyManager::registrationFailedMessage},
    };
    for (const Case& c : cases) {
        // Each case starts from an active shortcut, so backend.active afterwards shows whether a
        // refusal also removed it.
        manager.registerHotkey(optionCommandJ); // a working shortcut before each case
        ASSERT_TRUE(backend.active);
        table.entries = c.table;
        manager.registerHotkey(c.combo);
        EXPECT_EQ(manager.lastError(), c.message) << c.what;
        EXPECT_EQ(backend.active, !c.message) << c.what;
        EXPECT_EQ(manager.isRegistered(), !c.message) << c.what;
        if (c.message && *c.message == HotkeyManager::registrationFailedMessage) {
            EXPECT_FALSE(backend.calls.last().startsWith("register")) << c.what << ": no grab";
        }
        // Resets the table so it can't block the next case's opening registration.
        table.entries = QList<SymbolicHotkey>{};
    }
}

TEST_F(HotkeyManagerTest, AnUnreadableTableSkipsTheReservedListToo) {
    // With the table unreadable, the reserved check is skipped as well, and commandSpace registers
    // without error.
    table.entries.reset();
    manager.registerHotkey(commandSpace);
    EXPECT_FALSE(manager.lastError());
}

TEST_F(HotkeyManagerTest, FailuresGiveTheirMessagesAndASuccessClearsThem) {
    backend.refuse = true; // another program holds the key
    manager.registerHotkey(optionCommandJ);
    EXPECT_EQ(manager.lastError(),
              QStringLiteral("That shortcut couldn’t be registered. It may already be taken."));
    backend.refuse = false;
    manager.registerHotkey(optionCommandJ);
    EXPECT_FALSE(manager.lastError());

    // A backend that can't install the handler stops the registration after the install attempt.
    FakeBackend noDisplay;
    noDisplay.canInstall = false;
    HotkeyManager withoutX11{noDisplay, table};
    withoutX11.registerHotkey(optionCommandJ);
    EXPECT_EQ(withoutX11.lastError(), QStringLiteral("Couldn’t install the hotkey handler."));
    EXPECT_EQ(noDisplay.calls, QStringList{"install"});

    EXPECT_EQ(HotkeyManager::usedBySystemMessage,
              QStringLiteral("That shortcut is already used by macOS."));
    EXPECT_EQ(HotkeyManager::reservedMessage,
              QStringLiteral("That shortcut is reserved by macOS."));
}

} // namespace
