/*
 * Checks the two lookups between Mac key codes and Linux evdev codes. Every listed pair must map
 * both ways. Every Mac code below 128 that maps at all must map to its own evdev code and back,
 * and codes 0 to 51 must all map. Codes outside the table must give an empty optional in either
 * direction.
 */
#include "platform/MacKeyCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Evdev codes written out as numbers, so the table is checked against the kernel's values
// rather than against its own names.
struct KeyCase {
    const char* key;
    qint64 mac;
    int evdev;
};

// Each entry gives a key's Mac code first and its evdev code second.
constexpr KeyCase keyCases[] = {
    {"A", 0, 30},
    {"S", 1, 31},
    {"Z", 6, 44},
    {"Q", 12, 16},
    {"J", 38, 36},
    {"K", 40, 37},
    {"M", 46, 50},
    {"P", 35, 25},
    {"1", 18, 2},
    {"5", 23, 6},
    {"6", 22, 7},
    {"0", 29, 11},
    {"minus", 27, 12},
    {"equal", 24, 13},
    {"[", 33, 26},
    {"]", 30, 27},
    {"quote", 39, 40},
    {"semicolon", 41, 39},
    {"backslash", 42, 43},
    {"comma", 43, 51},
    {"slash", 44, 53},
    {"period", 47, 52},
    {"grave", 50, 41},
    {"Return", 36, 28},
    {"Tab", 48, 15},
    {"Space", 49, 57},
    {"Backspace", 51, 14},
    {"Escape", 53, 1},
    {"ISO section", 10, 86},
    {"left Command", 55, 125},
    {"right Command", 54, 126},
    {"left Shift", 56, 42},
    {"right Shift", 60, 54},
    {"left Option", 58, 56},
    {"right Option", 61, 100},
    {"left Control", 59, 29},
    {"right Control", 62, 97},
    {"Caps Lock", 57, 58},
    {"Fn", 63, 464},
    {"keypad Enter", 76, 96},
    {"keypad 0", 82, 82},
    {"keypad 7", 89, 71},
    {"keypad 8", 91, 72},
    {"keypad 9", 92, 73},
    {"keypad .", 65, 83},
    {"keypad *", 67, 55},
    {"keypad +", 69, 78},
    {"keypad -", 78, 74},
    {"keypad /", 75, 98},
    {"keypad =", 81, 117},
    {"Clear", 71, 69},
    {"F1", 122, 59},
    {"F2", 120, 60},
    {"F3", 99, 61},
    {"F4", 118, 62},
    {"F5", 96, 63},
    {"F6", 97, 64},
    {"F7", 98, 65},
    {"F8", 100, 66},
    {"F9", 101, 67},
    {"F10", 109, 68},
    {"F11", 103, 87},
    {"F12", 111, 88},
    {"F13", 105, 183},
    {"F16", 106, 186},
    {"F19", 80, 189},
    {"Home", 115, 102},
    {"End", 119, 107},
    {"Page Up", 116, 104},
    {"Page Down", 121, 109},
    {"forward Delete", 117, 111},
    {"Help", 114, 110},
    {"left", 123, 105},
    {"right", 124, 106},
    {"down", 125, 108},
    {"up", 126, 103},
    {"volume up", 72, 115},
    {"mute", 74, 113},
};

TEST(MacKeyCodes, MapEachKeyByPositionBothWays) {
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(evdevCodeForMacKeyCode(c.mac), c.evdev);
        EXPECT_EQ(macKeyCodeForEvdevCode(c.evdev), c.mac);
    }
}

TEST(MacKeyCodes, EveryMappedCodeRoundTrips) {
    std::set<int> evdevSeen;
    // insert's second result is false when the evdev code was already taken by an earlier Mac
    // code, which would make the reverse lookup ambiguous.
    for (qint64 mac = 0; mac < 128; ++mac) {
        const std::optional<int> evdev = evdevCodeForMacKeyCode(mac);
        if (!evdev)
            continue;
        EXPECT_TRUE(evdevSeen.insert(*evdev).second) << "evdev " << *evdev << " mapped twice";
        EXPECT_EQ(macKeyCodeForEvdevCode(*evdev), mac);
    }
    // Every key of the ANSI block, Backspace included, has a partner.
    for (qint64 mac = 0; mac <= 51; ++mac)
        EXPECT_TRUE(evdevCodeForMacKeyCode(mac).has_value()) << mac;
}

TEST(MacKeyCodes, UnknownCodesMapToNothing) {
    // Includes a negative code and one past 32 bits, which must not wrap onto a mapped code.
    for (qint64 mac : {qint64{52}, qint64{-1}, qint64{127}, qint64{1000}, qint64{1} << 40})
        EXPECT_FALSE(evdevCodeForMacKeyCode(mac).has_value()) << mac;
    // 84 lies between mapped evdev codes, so gaps inside the range are checked too.
    for (int evdev : {0, 84, 248, -5, 100000})
        EXPECT_FALSE(macKeyCodeForEvdevCode(evdev).has_value()) << evdev;
}

} // namespace
