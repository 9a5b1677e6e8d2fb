/*
 * Converts Qt key events into KeyEvents carrying macOS key codes and modifier flags. The key code
 * comes from the X11 scan code where it maps, and otherwise from qtKeyCodes. KeyTranslator keeps
 * m_held, the set of modifier keys it has seen go down and not yet come up, and builds the flags
 * of a modifier or Caps Lock event from that set. An ordinary key press instead takes its flags
 * from Qt and prunes m_held of any modifier Qt no longer reports.
 */
#include "platform/KeyTranslator.h"

#include "platform/MacKeyCodes.h"

#include <QKeyEvent>

namespace {

// Keys a layout cannot move, and the letters and digits of the ANSI block, for key events that
// come without a scan code.
struct QtKeyCode {
    int qtKey;
    qint64 mac;
};

// The first entry that matches wins. Key_Meta and Key_Super_L both give 55.
constexpr QtKeyCode qtKeyCodes[] = {
    {Qt::Key_A, 0},          {Qt::Key_S, 1},          {Qt::Key_D, 2},
    {Qt::Key_F, 3},          {Qt::Key_H, 4},          {Qt::Key_G, 5},
    {Qt::Key_Z, 6},          {Qt::Key_X, 7},          {Qt::Key_C, 8},
    {Qt::Key_V, 9},          {Qt::Key_B, 11},         {Qt::Key_Q, 12},
    {Qt::Key_W, 13},         {Qt::Key_E, 14},         {Qt::Key_R, 15},
    {Qt::Key_Y, 16},         {Qt::Key_T, 17},         {Qt::Key_1, 18},
    {Qt::Key_2, 19},         {Qt::Key_3, 20},         {Qt::Key_4, 21},
    {Qt::Key_6, 22},         {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
    {Qt::Key_9, 25},         {Qt::Key_7, 26},         {Qt::Key_Minus, 27},
    {Qt::Key_8, 28},         {Qt::Key_0, 29},         {Qt::Key_BracketRight, 30},
    {Qt::Key_O, 31},         {Qt::Key_U, 32},         {Qt::Key_BracketLeft, 33},
    {Qt::Key_I, 34},         {Qt::Key_P, 35},         {Qt::Key_Return, 36},
    {Qt::Key_L, 37},         {Qt::Key_J, 38},         {Qt::Key_Apostrophe, 39},
    {Qt::Key_K, 40},         {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},
    {Qt::Key_Comma, 43},     {Qt::Key_Slash, 44},     {Qt::Key_N, 45},
    {Qt::Key_M, 46},         {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
    {Qt::Key_Space, 49},     {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},    {Qt::Key_Meta, 55},      {Qt::Key_Super_L, 55},
    {Qt::Key_Super_R, 54},   {Qt::Key_Shift, 56},     {Qt::Key_CapsLock, 57},
    {Qt::Key_Alt, 58},       {Qt::Key_AltGr, 61},     {Qt::Key_Control, 59},
    {Qt::Key_Enter, 76},     {Qt::Key_F1, 122},       {Qt::Key_F2, 120},
    {Qt::Key_F3, 99},        {Qt::Key_F4, 118},       {Qt::Key_F5, 96},
    {Qt::Key_F6, 97},        {Qt::Key_F7, 98},        {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},       {Qt::Key_F10, 109},      {Qt::Key_F11, 103},
    {Qt::Key_F12, 111},      {Qt::Key_Insert, 114},   {Qt::Key_Home, 115},
    {Qt::Key_PageUp, 116},   {Qt::Key_Delete, 117},   {Qt::Key_End, 119},
    {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},     {Qt::Key_Right, 124},
    {Qt::Key_Down, 125},     {Qt::Key_Up, 126},
};

// Scan codes below this value, including the 0 of an event with no scan code, cannot be evdev
// codes, so they go straight to the table.
constexpr quint32 firstX11KeyCode = 8;
constexpr qint64 capsLockKeyCode = 57;

// Each flag is paired with two key codes. Any code not listed is not a modifier and returns 0.
quint64 flagOfModifierKey(qint64 macKeyCode) {
    switch (macKeyCode) {
    case 54:
    case 55:
        return KeyEvent::commandFlag;
    case 56:
    case 60:
        return KeyEvent::shiftFlag;
    case 58:
    case 61:
        return KeyEvent::optionFlag;
    case 59:
    case 62:
        return KeyEvent::controlFlag;
    default:
        return 0;
    }
}

} // namespace

// For example, a press with scan code 0 and Qt::Key_J skips the evdev branch and finds 38 in the
// table. A scan code that maps to nothing also falls through to the table.
std::optional<qint64> KeyTranslator::macKeyCode(const Press& press) {
    if (press.nativeScanCode >= firstX11KeyCode) {
        if (auto code = macKeyCodeForEvdevCode(int(press.nativeScanCode - firstX11KeyCode)))
            return code;
    }
    for (const QtKeyCode& entry : qtKeyCodes) {
        if (entry.qtKey == press.qtKey)
            return entry.mac;
    }
    return std::nullopt;
}

// Qt's Meta becomes command and Alt becomes option.
quint64 KeyTranslator::flagsOf(Qt::KeyboardModifiers modifiers) {
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyEvent::shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyEvent::controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= KeyEvent::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyEvent::commandFlag;
    if (modifiers & Qt::KeypadModifier)
        flags |= KeyEvent::numericPadFlag;
    return flags;
}

// The flags come from m_held alone, ignoring what Qt reports.
quint64 KeyTranslator::heldFlags() const {
    quint64 flags = 0;
    for (qint64 key : m_held)
        flags |= flagOfModifierKey(key);
    return flags;
}

// Only a KeyPress counts as down; every other event type is treated as a release.
std::optional<KeyEvent> KeyTranslator::translate(const QKeyEvent& event) {
    return translate(Press{event.key(), event.nativeScanCode(), event.modifiers(),
                           event.type() == QEvent::KeyPress, event.isAutoRepeat()});
}

std::optional<KeyEvent> KeyTranslator::translate(const Press& press) {
    const std::optional<qint64> code = macKeyCode(press);
    if (!code)
        return std::nullopt;
    const quint64 ownFlag = flagOfModifierKey(*code);
    // Qt's modifiers may lag the key itself; they still tell of modifiers held since before the
    // panel had the keyboard.
    const quint64 reported = flagsOf(press.modifiers) & KeyEvent::comboFlagsMask;
    // A modifier's own flag comes only from m_held. For example, releasing the last Shift clears
    // shiftFlag even if Qt still reports Shift, while other modifiers that Qt reports are kept.
    if (ownFlag != 0) {
        // A held modifier's auto-repeat would insert nothing new into m_held, so it produces no
        // event.
        if (press.autoRepeat)
            return std::nullopt;
        if (press.down)
            m_held.insert(*code);
        else
            m_held.erase(*code);
        return KeyEvent{KeyEvent::Type::flagsChanged, *code, heldFlags() | (reported & ~ownFlag)};
    }
    // Caps Lock's own code has no flag in flagOfModifierKey, so its event carries only the held
    // and reported flags.
    if (*code == capsLockKeyCode) {
        // A lock, not a key: each press toggles it and changes the flags.
        if (!press.down || press.autoRepeat)
            return std::nullopt;
        return KeyEvent{KeyEvent::Type::flagsChanged, *code, heldFlags() | reported};
    }
    // Releases of ordinary keys produce no event.
    if (!press.down)
        return std::nullopt;
    // A modifier released while another window had the keyboard never reached us.
    std::erase_if(m_held, [&](qint64 key) { return !(reported & flagOfModifierKey(key)); });
    // These flags come straight from Qt, unmasked, so the numeric pad flag can appear here.
    return KeyEvent{KeyEvent::Type::keyDown, *code, flagsOf(press.modifiers)};
}
