/*
 * Translates shortcut key codes between macOS virtual key codes and Linux evdev codes through one
 * constant table of pairs. Both functions walk the table row by row and return the other side of
 * the first row whose code matches, or nothing when no row does. With each code present at most
 * once, row order only groups the keys and does not change any lookup. Adding a key means adding
 * one row, which both directions then see.
 */
#include "platform/MacKeyCodes.h"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

namespace {

// One physical key seen from both systems; the pair is the only link between the two numbering
// schemes.
struct KeyPair {
    // Same type as the lookup's argument, so any stored value, negative or huge, is compared
    // without narrowing and simply finds no row.
    qint64 mac;
    // A KEY_* constant from linux/input-event-codes.h.
    int evdev;
};

// One row per physical key; each code appears at most once on either side.
constexpr std::array keyPairs{
    // Letters, digits and punctuation of the ANSI block.
    KeyPair{0, KEY_A},
    KeyPair{1, KEY_S},
    KeyPair{2, KEY_D},
    KeyPair{3, KEY_F},
    KeyPair{4, KEY_H},
    KeyPair{5, KEY_G},
    KeyPair{6, KEY_Z},
    KeyPair{7, KEY_X},
    KeyPair{8, KEY_C},
    KeyPair{9, KEY_V},
    KeyPair{10, KEY_102ND},
    KeyPair{11, KEY_B},
    KeyPair{12, KEY_Q},
    KeyPair{13, KEY_W},
    KeyPair{14, KEY_E},
    KeyPair{15, KEY_R},
    KeyPair{16, KEY_Y},
    KeyPair{17, KEY_T},
    KeyPair{18, KEY_1},
    KeyPair{19, KEY_2},
    KeyPair{20, KEY_3},
    KeyPair{21, KEY_4},
    KeyPair{22, KEY_6},
    KeyPair{23, KEY_5},
    KeyPair{24, KEY_EQUAL},
    KeyPair{25, KEY_9},
    KeyPair{26, KEY_7},
    KeyPair{27, KEY_MINUS},
    KeyPair{28, KEY_8},
    KeyPair{29, KEY_0},
    KeyPair{30, KEY_RIGHTBRACE},
    KeyPair{31, KEY_O},
    KeyPair{32, KEY_U},
    KeyPair{33, KEY_LEFTBRACE},
    KeyPair{34, KEY_I},
    KeyPair{35, KEY_P},
    KeyPair{36, KEY_ENTER},
    KeyPair{37, KEY_L},
    KeyPair{38, KEY_J},
    KeyPair{39, KEY_APOSTROPHE},
    KeyPair{40, KEY_K},
    KeyPair{41, KEY_SEMICOLON},
    KeyPair{42, KEY_BACKSLASH},
    KeyPair{43, KEY_COMMA},
    KeyPair{44, KEY_SLASH},
    KeyPair{45, KEY_N},
    KeyPair{46, KEY_M},
    KeyPair{47, KEY_DOT},
    KeyPair{48, KEY_TAB},
    KeyPair{49, KEY_SPACE},
    KeyPair{50, KEY_GRAVE},
    KeyPair{51, KEY_BACKSPACE},
    KeyPair{53, KEY_ESC},
    // Modifiers: Command is the Super key, Option is Alt.
    KeyPair{54, KEY_RIGHTMETA},
    KeyPair{55, KEY_LEFTMETA},
    KeyPair{56, KEY_LEFTSHIFT},
    KeyPair{57, KEY_CAPSLOCK},
    KeyPair{58, KEY_LEFTALT},
    KeyPair{59, KEY_LEFTCTRL},
    KeyPair{60, KEY_RIGHTSHIFT},
    KeyPair{61, KEY_RIGHTALT},
    KeyPair{62, KEY_RIGHTCTRL},
    KeyPair{63, KEY_FN},
    // Keypad; Clear sits where a PC keyboard has Num Lock.
    KeyPair{65, KEY_KPDOT},
    KeyPair{67, KEY_KPASTERISK},
    KeyPair{69, KEY_KPPLUS},
    KeyPair{71, KEY_NUMLOCK},
    KeyPair{75, KEY_KPSLASH},
    KeyPair{76, KEY_KPENTER},
    KeyPair{78, KEY_KPMINUS},
    KeyPair{81, KEY_KPEQUAL},
    KeyPair{82, KEY_KP0},
    KeyPair{83, KEY_KP1},
    KeyPair{84, KEY_KP2},
    KeyPair{85, KEY_KP3},
    KeyPair{86, KEY_KP4},
    KeyPair{87, KEY_KP5},
    KeyPair{88, KEY_KP6},
    KeyPair{89, KEY_KP7},
    KeyPair{91, KEY_KP8},
    KeyPair{92, KEY_KP9},
    // Media keys.
    KeyPair{72, KEY_VOLUMEUP},
    KeyPair{73, KEY_VOLUMEDOWN},
    KeyPair{74, KEY_MUTE},
    // Function keys.
    KeyPair{122, KEY_F1},
    KeyPair{120, KEY_F2},
    KeyPair{99, KEY_F3},
    KeyPair{118, KEY_F4},
    KeyPair{96, KEY_F5},
    KeyPair{97, KEY_F6},
    KeyPair{98, KEY_F7},
    KeyPair{100, KEY_F8},
    KeyPair{101, KEY_F9},
    KeyPair{109, KEY_F10},
    KeyPair{103, KEY_F11},
    KeyPair{111, KEY_F12},
    KeyPair{105, KEY_F13},
    KeyPair{107, KEY_F14},
    KeyPair{113, KEY_F15},
    KeyPair{106, KEY_F16},
    KeyPair{64, KEY_F17},
    KeyPair{79, KEY_F18},
    KeyPair{80, KEY_F19},
    KeyPair{90, KEY_F20},
    // Navigation; Help sits where a PC keyboard has Insert, the menu key is the contextual menu.
    KeyPair{114, KEY_INSERT},
    KeyPair{115, KEY_HOME},
    KeyPair{116, KEY_PAGEUP},
    KeyPair{117, KEY_DELETE},
    KeyPair{119, KEY_END},
    KeyPair{121, KEY_PAGEDOWN},
    KeyPair{110, KEY_COMPOSE},
    KeyPair{123, KEY_LEFT},
    KeyPair{124, KEY_RIGHT},
    KeyPair{125, KEY_DOWN},
    KeyPair{126, KEY_UP},
    // JIS keys.
    KeyPair{93, KEY_YEN},
    KeyPair{94, KEY_RO},
    KeyPair{95, KEY_KPJPCOMMA},
    KeyPair{102, KEY_HANJA},
    KeyPair{104, KEY_HANGEUL},
};

} // namespace

// For example 0 returns KEY_A and 49 returns KEY_SPACE; the numbers follow key positions, not
// alphabet order, so 1 is KEY_S.
std::optional<int> evdevCodeForMacKeyCode(qint64 macKeyCode) {
    for (const KeyPair& pair : keyPairs) {
        if (pair.mac == macKeyCode)
            return pair.evdev;
    }
    // Codes with no row, such as 52, 66 or any negative number, give nothing.
    return std::nullopt;
}

// Inverse scan over the same rows: KEY_LEFTMETA returns 55 and KEY_F17 returns 64, taken from the
// table rather than computed.
std::optional<qint64> macKeyCodeForEvdevCode(int evdevCode) {
    for (const KeyPair& pair : keyPairs) {
        if (pair.evdev == evdevCode)
            return pair.mac;
    }
    // Evdev codes outside the table, such as KEY_F21 or a mouse button code, give nothing.
    return std::nullopt;
}
