/*
 * Checks how KeyCombo names and shows keys, which codes count as modifier keys on their own, and
 * how a combo matches a KeyEvent. A combo holds modifiers as KeyCombo's own bits, while events
 * carry the raw flag masks declared below, so matching has to bridge the two. The cases fix which
 * event flags are ignored, which must match exactly, and when the left and right keys of a
 * modifier are interchangeable.
 */
#include "base/KeyCombo.h"

#include <gtest/gtest.h>

namespace {

constexpr quint32 cmd = KeyCombo::command;
constexpr quint32 shift = KeyCombo::shift;
constexpr quint32 opt = KeyCombo::option;
constexpr quint32 ctrl = KeyCombo::control;

// Flag masks as they appear in a KeyEvent's modifier field, kept apart from KeyCombo's bits.
constexpr quint64 shiftFlag = 0x20000;
constexpr quint64 controlFlag = 0x40000;
constexpr quint64 optionFlag = 0x80000;
constexpr quint64 commandFlag = 0x100000;
constexpr quint64 capsLockFlag = 0x10000;
constexpr quint64 numericPadFlag = 0x200000;

// The full string lists the set modifiers in the order ⌃⌥⇧⌘ and then the key name, or "Key N" for
// a code with no name. The single form shrinks to one symbol only when the key itself is a
// modifier key and a bit is set. {56, 0} keeps "Key 56" because no bit is set, and {57, shift}
// keeps its full string because 57 is not a modifier key.
TEST(KeyCombo, DisplayStrings) {
    struct Case {
        KeyCombo combo;
        const char16_t* display;
        const char16_t* single;
    };
    const Case cases[] = {
        {{38, opt | cmd}, u"⌥⌘J", u"⌥⌘J"},
        {{12, ctrl | opt | shift | cmd}, u"⌃⌥⇧⌘Q", u"⌃⌥⇧⌘Q"},
        {{24, 0}, u"Key 24", u"Key 24"},
        {{36, 0}, u"Return", u"Return"},
        {{56, shift}, u"⇧Key 56", u"⇧"},
        {{55, cmd | shift}, u"⇧⌘Key 55", u"⇧"},
        {{61, opt | ctrl}, u"⌃⌥Key 61", u"⌥"},
        {{62, ctrl | cmd}, u"⌃⌘Key 62", u"⌃"},
        {{54, cmd}, u"⌘Key 54", u"⌘"},
        {{56, 0}, u"Key 56", u"Key 56"},
        {{57, shift}, u"⇧Key 57", u"⇧Key 57"},
        {{49, ctrl}, u"⌃Space", u"⌃Space"},
        {{50, 0}, u"`", u"`"},
        {{48, 0}, u"Tab", u"Tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo.keyCode);
        EXPECT_EQ(c.combo.displayString(), QString::fromUtf16(c.display));
        EXPECT_EQ(c.combo.singleKeyDisplayString(), QString::fromUtf16(c.single));
    }
}

// Joins the names of codes 0 through 50, putting "_" wherever keyName falls back to "Key N", so
// both the names and the gaps are pinned in one string. Codes above 50, such as 51 and 123, fall
// back.
TEST(KeyCombo, KeyNamesFollowTheAnsiLayout) {
    const QString row = [] {
        QString names;
        for (qint64 code = 0; code <= 50; ++code)
            names +=
                KeyCombo::keyName(code).startsWith("Key ") ? QString("_") : KeyCombo::keyName(code);
        return names;
    }();
    EXPECT_EQ(row, "ASDFHGZXCV_BQWERYT123465_97_80_OU_IPReturnLJ_K____NM_TabSpace`");
    EXPECT_EQ(KeyCombo::keyName(51), "Key 51");
    EXPECT_EQ(KeyCombo::keyName(123), "Key 123");
}

// Eight codes each map to a combo of that code with its own bit. Every other code, including 57
// and 63, is not a modifier key.
TEST(KeyCombo, ModifierKeysAloneCarryTheirOwnBit) {
    const std::pair<quint16, quint32> expected[] = {
        {54, cmd}, {55, cmd}, {56, shift}, {60, shift},
        {58, opt}, {61, opt}, {59, ctrl},  {62, ctrl},
    };
    for (auto [code, bit] : expected)
        EXPECT_EQ(KeyCombo::modifierKey(code), (KeyCombo{code, bit})) << code;
    for (quint16 code : {57, 63, 36, 0, 53})
        EXPECT_FALSE(KeyCombo::modifierKey(code).has_value()) << code;
}

// A single-bit modifier combo matches a flagsChanged event from either side's key while that flag
// is set, even with other flags present. An event from a different modifier's key fails. With two
// bits the exact key is needed, and so is every flag. With no bit the exact key is needed. A
// keyDown combo needs exactly its modifiers, with Caps Lock ignored. Return and keypad Enter (code
// 76) stand in for each other, and the numeric-pad flag is ignored.
TEST(KeyCombo, Matching) {
    using T = KeyEvent::Type;
    struct Case {
        const char* what;
        KeyCombo combo;
        KeyEvent event;
        bool matches;
    };
    const Case cases[] = {
        {"left Shift", {56, shift}, {T::flagsChanged, 56, shiftFlag}, true},
        {"right Shift", {56, shift}, {T::flagsChanged, 60, shiftFlag}, true},
        {"right Shift with Command",
         {56, shift},
         {T::flagsChanged, 60, shiftFlag | commandFlag},
         true},
        {"Shift released", {56, shift}, {T::flagsChanged, 56, 0}, false},
        {"another modifier", {56, shift}, {T::flagsChanged, 58, shiftFlag | optionFlag}, false},
        {"right Option either side", {61, opt}, {T::flagsChanged, 58, optionFlag}, true},
        {"two bits want the same key",
         {55, cmd | shift},
         {T::flagsChanged, 54, commandFlag | shiftFlag},
         false},
        {"two bits, same key",
         {55, cmd | shift},
         {T::flagsChanged, 55, commandFlag | shiftFlag},
         true},
        {"two bits, one missing", {55, cmd | shift}, {T::flagsChanged, 55, commandFlag}, false},
        {"no bit, exact key", {59, 0}, {T::flagsChanged, 59, 0}, true},
        {"no bit, other side", {59, 0}, {T::flagsChanged, 62, controlFlag}, false},
        {"Return", {36, 0}, {T::keyDown, 36, 0}, true},
        {"keypad Enter for Return", {36, 0}, {T::keyDown, 76, numericPadFlag}, true},
        {"Return for keypad Enter", {76, 0}, {T::keyDown, 36, 0}, true},
        {"Return with Shift", {36, 0}, {T::keyDown, 36, shiftFlag}, false},
        {"J with Option Command",
         {38, opt | cmd},
         {T::keyDown, 38, optionFlag | commandFlag},
         true},
        {"and Caps Lock",
         {38, opt | cmd},
         {T::keyDown, 38, optionFlag | commandFlag | capsLockFlag},
         true},
        {"and Shift",
         {38, opt | cmd},
         {T::keyDown, 38, optionFlag | commandFlag | shiftFlag},
         false},
        {"J with Option only", {38, opt | cmd}, {T::keyDown, 38, optionFlag}, false},
        {"another key", {38, opt | cmd}, {T::keyDown, 40, optionFlag | commandFlag}, false},
        {"Control", {12, ctrl}, {T::keyDown, 12, controlFlag}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.combo.matches(c.event), c.matches) << c.what;
}

} // namespace
