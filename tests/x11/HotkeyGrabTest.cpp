/*
 * Drives HotkeyManager over the XCB hotkey backend against a live X server. Real key presses come
 * through xdotool, a separate xcb connection grabs keys as another program would, and a native
 * event filter counts the raw presses of J. Each test gets a fresh backend, an empty symbolic
 * table and a manager, whose onPressed callback increments presses. The fixture unregisters the
 * hotkey when each test ends.
 */
#include "X11TestSupport.h"
#include "platform/SymbolicHotkeyTable.h"
#include "platform/XcbGlobalHotkeyBackend.h"
#include "shell/HotkeyManager.h"
#include "support/XEventBarrier.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

// The tests press super+alt+j to fire this combo, so its modifiers must map to Super and Alt.
constexpr KeyCombo optionCommandJ{38, KeyCombo::option | KeyCombo::command};
const QString pressJ = QStringLiteral("super+alt+j");
constexpr xcb_keycode_t xKeycodeOfJ = 44; // evdev KEY_J (36) + 8

// Another X client, as another program holding shortcuts would be.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    bool grab(quint16 modifiers) {
        // A checked request, so any refusal comes back from xcb_request_check instead of the event
        // queue. X refuses a passive grab when another client already holds the same key and
        // modifiers on that window.
        auto cookie = xcb_grab_key_checked(m_connection, 0, m_root, modifiers, xKeycodeOfJ,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Blocks until the server has answered the grab, so the result is known when grab returns.
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return !error;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

// Counts the presses of a key that reach the application, repeats included, while it lives.
class KeyPressCount final : public QAbstractNativeEventFilter {
public:
    explicit KeyPressCount(xcb_keycode_t keycode) : m_keycode(keycode) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyPressCount() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_key_press_event_t*>(message);
        // Masking 0x80 clears the flag X sets on events sent by another client, so those count
        // too. Server auto-repeat delivers further KeyPress events, and each one is counted.
        if (type == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_KEY_PRESS &&
            event->detail == m_keycode)
            ++count;
        // Returning false lets Qt still handle the event, so counting does not hide it from the
        // backend.
        return false;
    }
    int count = 0;

private:
    xcb_keycode_t m_keycode;
};

class HotkeyGrabTest : public ::testing::Test {
protected:
    HotkeyGrabTest() {
        manager.setOnPressed([this] { ++presses; });
    }
    // Gives up the grab after each test, so the next test's registration and OtherClient grabs
    // start on a free key.
    ~HotkeyGrabTest() override { backend.unregisterHotkey(); }

    // The same X modifier mask the backend grabs with, so OtherClient collides with exactly that
    // grab.
    quint16 altSuper() const { return backend.xModifiers(optionCommandJ.carbonModifiers); }

    XcbGlobalHotkeyBackend backend;
    EmptySymbolicHotkeyTable table;
    HotkeyManager manager{backend, table};
    int presses = 0;
};

TEST_F(HotkeyGrabTest, APressFiresOnceWithOrWithoutCapsLockAndNotAgainWhileHeld) {
    manager.registerHotkey(optionCommandJ);
    ASSERT_FALSE(manager.lastError()) << manager.lastError()->toStdString();

    ASSERT_TRUE(xdotool({"key", pressJ}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return presses == 1; }));

    // With Caps Lock on, the next press carries the Lock modifier in its state, so the shortcut
    // must fire for the Lock variant too.
    ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));
    ASSERT_TRUE(xdotool({"key", pressJ}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return presses == 2; })) << "with Caps Lock on";
    // Turned off again so the later presses are sent without Lock.
    ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));

    // Held past the keyboard's repeat delay: the server repeats the key, the shortcut does not.
    KeyPressCount pressesOfJ(xKeycodeOfJ);
    ASSERT_TRUE(xdotool({"keydown", pressJ}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return presses == 3; }));
    // At least three counted presses prove the server repeated J while the shortcut count stayed
    // at 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressesOfJ.count >= 3; }))
        << "the server repeats the held key";
    ASSERT_TRUE(xdotool({"keyup", pressJ}));
    // Drains the pending X events before presses is checked, so a late repeat or release cannot
    // fire after the check.
    ASSERT_TRUE(handleQueuedXEvents());
    EXPECT_EQ(presses, 3);

    ASSERT_TRUE(xdotool({"key", "alt+j"})); // without Super: not the shortcut
    ASSERT_TRUE(handleQueuedXEvents());
    EXPECT_EQ(presses, 3);
}

TEST_F(HotkeyGrabTest, AShortcutAnotherProgramHoldsCannotBeRegistered) {
    manager.registerHotkey(optionCommandJ);          // reads the keyboard's modifier mapping
    manager.registerHotkey({49, KeyCombo::command}); // refused: nothing held now
    ASSERT_FALSE(manager.isRegistered());
    {
        OtherClient other;
        // The other client now holds the plain Alt+Super+J, so the manager's grab must be refused.
        ASSERT_TRUE(other.grab(altSuper()));
        manager.registerHotkey(optionCommandJ);
        EXPECT_EQ(manager.lastError(), HotkeyManager::registrationFailedMessage);
    }
    {
        // Only the Caps Lock variant is taken: the variant granted before it is given back.
        OtherClient other;
        ASSERT_TRUE(other.grab(altSuper() | XCB_MOD_MASK_LOCK));
        manager.registerHotkey(optionCommandJ);
        EXPECT_EQ(manager.lastError(), HotkeyManager::registrationFailedMessage);
        EXPECT_TRUE(other.grab(altSuper())) << "the plain variant was released";
    }
    // Both OtherClients have disconnected at their scope ends, and that releases their grabs.
    manager.registerHotkey(optionCommandJ);
    EXPECT_FALSE(manager.lastError()) << "free again once the other program is gone";
}

TEST_F(HotkeyGrabTest, KeysWithoutAnXKeycodeAreRefusedWithoutAGrab) {
    manager.registerHotkey({0x7FFF, KeyCombo::command});
    EXPECT_EQ(manager.lastError(), HotkeyManager::registrationFailedMessage);
    OtherClient other;
    // Succeeds only if the refused registration left no grab on J with these modifiers.
    EXPECT_TRUE(other.grab(altSuper()));
}

} // namespace
