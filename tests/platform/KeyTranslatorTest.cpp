/*
 * Checks KeyTranslator, which turns Qt key presses into KeyEvent values carrying Mac key codes and
 * modifier flags. Modifier keys give flagsChanged events whose flags come from the set of modifier
 * keys the translator holds, not only from Qt's modifiers. Ordinary keys give keyDown by physical
 * position, taken from the X11 keycode, with the Qt key used only when that keycode is 0.
 * Releases, repeats of modifiers and unknown keys give nothing. Each test uses a fresh translator
 * unless state across presses is the point.
 */
#include "platform/KeyTranslator.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using T = KeyEvent::Type;
using Press = KeyTranslator::Press;

constexpr quint64 shiftFlag = KeyEvent::shiftFlag;
constexpr quint64 controlFlag = KeyEvent::controlFlag;
constexpr quint64 optionFlag = KeyEvent::optionFlag;
constexpr quint64 commandFlag = KeyEvent::commandFlag;

// X11 keycodes of a standard keyboard (evdev + 8).
Press down(int qtKey, quint32 x11, Qt::KeyboardModifiers modifiers = {}) {
    // The fourth field marks a press and the fifth an auto-repeat, as the repeating cases below
    // show.
    return Press{qtKey, x11, modifiers, true, false};
}
Press up(int qtKey, quint32 x11, Qt::KeyboardModifiers modifiers = {}) {
    return Press{qtKey, x11, modifiers, false, false};
}

TEST(KeyTranslator, EachModifierKeyBecomesAFlagsChange) {
    struct Case {
        const char* key;
        int qtKey;
        quint32 x11;
        qint64 mac;
        quint64 flag;
    };
    // Each side of a pair has its own Mac code but both share one flag.
    const Case cases[] = {
        {"left Shift", Qt::Key_Shift, 50, 56, shiftFlag},
        {"right Shift", Qt::Key_Shift, 62, 60, shiftFlag},
        {"left Control", Qt::Key_Control, 37, 59, controlFlag},
        {"right Control", Qt::Key_Control, 105, 62, controlFlag},
        {"left Alt", Qt::Key_Alt, 64, 58, optionFlag},
        {"right Alt", Qt::Key_AltGr, 108, 61, optionFlag},
        {"left Super", Qt::Key_Super_L, 133, 55, commandFlag},
        {"right Super", Qt::Key_Super_R, 134, 54, commandFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyTranslator keys;
        EXPECT_EQ(keys.translate(down(c.qtKey, c.x11)), (KeyEvent{T::flagsChanged, c.mac, c.flag}));
        // Releasing the only held modifier leaves no flags.
        EXPECT_EQ(keys.translate(up(c.qtKey, c.x11)), (KeyEvent{T::flagsChanged, c.mac, 0}));
    }
}

TEST(KeyTranslator, HeldModifiersAddUpUntilTheLastSideIsReleased) {
    KeyTranslator keys;
    // Qt reports no Shift on this first press, but the translator still holds left Shift from here
    // on.
    keys.translate(down(Qt::Key_Shift, 50));
    EXPECT_EQ(keys.translate(down(Qt::Key_Shift, 62, Qt::ShiftModifier)),
              (KeyEvent{T::flagsChanged, 60, shiftFlag}));
    // Both Shifts and left Super are now held, so the flags add up to Shift and Command.
    EXPECT_EQ(keys.translate(down(Qt::Key_Super_L, 133, Qt::ShiftModifier)),
              (KeyEvent{T::flagsChanged, 55, shiftFlag | commandFlag}));
    // Qt still reports Shift on its own release: the held set decides.
    EXPECT_EQ(keys.translate(up(Qt::Key_Shift, 50, Qt::ShiftModifier | Qt::MetaModifier)),
              (KeyEvent{T::flagsChanged, 56, shiftFlag | commandFlag}));
    // Only now is no Shift key left held, so Shift drops out while Command stays.
    EXPECT_EQ(keys.translate(up(Qt::Key_Shift, 62, Qt::ShiftModifier | Qt::MetaModifier)),
              (KeyEvent{T::flagsChanged, 60, commandFlag}));
}

TEST(KeyTranslator, AModifierHeldBeforeTheWindowHadTheKeyboardStillCounts) {
    KeyTranslator keys;
    // Qt already reports Shift, so it is counted even though this translator never saw its press.
    EXPECT_EQ(keys.translate(down(Qt::Key_Alt, 64, Qt::ShiftModifier)),
              (KeyEvent{T::flagsChanged, 58, shiftFlag | optionFlag}));
    // reset() empties the held set, so the earlier Shift and Alt no longer count and the next
    // Shift press reports Shift alone.
    keys.reset();
    EXPECT_EQ(keys.translate(down(Qt::Key_Shift, 50)), (KeyEvent{T::flagsChanged, 56, shiftFlag}));
}

TEST(KeyTranslator, AModifierReleasedElsewhereIsForgottenAtTheNextKey) {
    KeyTranslator keys;
    keys.translate(down(Qt::Key_Super_L, 133));
    // Qt reports no Meta modifier here, so the held Super is dropped and the next press carries
    // only Shift.
    keys.translate(down(Qt::Key_J, 44)); // no modifiers: the Super release never came
    EXPECT_EQ(keys.translate(down(Qt::Key_Shift, 50)), (KeyEvent{T::flagsChanged, 56, shiftFlag}));
}

TEST(KeyTranslator, OrdinaryKeysGoDownByPositionWithTheirModifiers) {
    struct Case {
        const char* key;
        Press press;
        KeyEvent expected;
    };
    // Position wins over the Qt key: Key_A with X11 keycode 24 is evdev 16 (24 - 8), which
    // MacKeyCodes maps to 12, the Q position. With a keycode of 0 the Qt key decides instead, so K
    // gives 40. Keypad Enter gets numericPadFlag only when Qt reports KeypadModifier.
    const Case cases[] = {
        {"J", down(Qt::Key_J, 44), {T::keyDown, 38, 0}},
        {"J with Alt and Super",
         down(Qt::Key_J, 44, Qt::AltModifier | Qt::MetaModifier),
         {T::keyDown, 38, optionFlag | commandFlag}},
        {"Return", down(Qt::Key_Return, 36), {T::keyDown, 36, 0}},
        {"keypad Enter",
         down(Qt::Key_Enter, 104, Qt::KeypadModifier),
         {T::keyDown, 76, KeyEvent::numericPadFlag}},
        {"Escape", down(Qt::Key_Escape, 9), {T::keyDown, 53, 0}},
        {"left", down(Qt::Key_Left, 113), {T::keyDown, 123, 0}},
        {"right", down(Qt::Key_Right, 114), {T::keyDown, 124, 0}},
        {"down", down(Qt::Key_Down, 116), {T::keyDown, 125, 0}},
        {"up", down(Qt::Key_Up, 111), {T::keyDown, 126, 0}},
        {"Q on an AZERTY keyboard", down(Qt::Key_A, 24), {T::keyDown, 12, 0}},
        {"without a scan code",
         down(Qt::Key_K, 0, Qt::ControlModifier),
         {T::keyDown, 40, controlFlag}},
        {"keypad Enter without a scan code", down(Qt::Key_Enter, 0), {T::keyDown, 76, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyTranslator keys;
        EXPECT_EQ(keys.translate(c.press), c.expected);
    }
}

TEST(KeyTranslator, CapsLockIsALockNotAKey) {
    struct Case {
        const char* name;
        QList<Press> before;
        Press press;
        std::optional<KeyEvent> expected;
    };
    // Caps Lock going down gives flagsChanged with code 57 and the other held modifiers' flags,
    // but no flag of its own. Its release and its repeats give nothing.
    const Case cases[] = {
        {"pressed", {}, down(Qt::Key_CapsLock, 66), KeyEvent{T::flagsChanged, 57, 0}},
        {"pressed with Shift held",
         {down(Qt::Key_Shift, 50)},
         down(Qt::Key_CapsLock, 66, Qt::ShiftModifier),
         KeyEvent{T::flagsChanged, 57, shiftFlag}},
        {"without a scan code", {}, down(Qt::Key_CapsLock, 0), KeyEvent{T::flagsChanged, 57, 0}},
        {"released", {down(Qt::Key_CapsLock, 66)}, up(Qt::Key_CapsLock, 66), std::nullopt},
        {"repeating", {}, Press{Qt::Key_CapsLock, 66, {}, true, true}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyTranslator keys;
        for (const Press& press : c.before)
            keys.translate(press);
        EXPECT_EQ(keys.translate(c.press), c.expected);
    }
}

TEST(KeyTranslator, ReleasesRepeatsAndUnknownKeysGiveNothing) {
    KeyTranslator keys;
    // Each of these three yields an empty optional.
    EXPECT_FALSE(keys.translate(up(Qt::Key_J, 44)));
    EXPECT_FALSE(keys.translate(Press{Qt::Key_Shift, 50, Qt::ShiftModifier, true, true}));
    EXPECT_FALSE(keys.translate(down(Qt::Key_MediaPlay, 0)));
    // Unlike a modifier, a repeating ordinary key sends keyDown again.
    EXPECT_EQ(keys.translate(Press{Qt::Key_J, 44, {}, true, true}), (KeyEvent{T::keyDown, 38, 0}))
        << "a held ordinary key repeats";
}

} // namespace
