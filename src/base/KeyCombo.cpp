/*
 * One table links each modifier's left and right key codes, its carbonModifiers bit, its KeyEvent
 * flag and its glyph. Display strings join glyphs in a fixed order with the key's name. matches()
 * tests a key event against the combo, with one rule for a modifier alone and another for an
 * ordinary key.
 */
#include "base/KeyCombo.h"

#include <array>

namespace {

constexpr qint64 returnKey = 36;
constexpr qint64 keypadEnterKey = 76;

struct ModifierSide {
    qint64 left;
    qint64 right;
    quint32 carbon;
    quint64 eventFlag;
    char16_t glyph;
};

// Each carbon bit appears in one row, so sideOfBit finds exactly one row for it, and requiredFlags
// maps a set of bits to flags row by row.
constexpr std::array<ModifierSide, 4> modifierSides{{
    {55, 54, KeyCombo::command, KeyEvent::commandFlag, u'\u2318'},
    {56, 60, KeyCombo::shift, KeyEvent::shiftFlag, u'\u21E7'},
    {58, 61, KeyCombo::option, KeyEvent::optionFlag, u'\u2325'},
    {59, 62, KeyCombo::control, KeyEvent::controlFlag, u'\u2303'},
}};

const ModifierSide* sideOfKey(qint64 keyCode) {
    for (const ModifierSide& side : modifierSides) {
        if (side.left == keyCode || side.right == keyCode)
            return &side;
    }
    return nullptr;
}

// Takes a single bit: a combination matches no row. Its callers pass one bit only, from an order
// list or after the oneModifierBit check.
const ModifierSide& sideOfBit(quint32 carbon) {
    for (const ModifierSide& side : modifierSides) {
        if (side.carbon == carbon)
            return side;
    }
    Q_UNREACHABLE();
}

quint64 requiredFlags(quint32 carbonModifiers) {
    quint64 flags = 0;
    for (const ModifierSide& side : modifierSides) {
        if (carbonModifiers & side.carbon)
            flags |= side.eventFlag;
    }
    return flags;
}

// With firstOnly, the loop stops at the first set bit in `order`. For command|shift in the order
// shift, option, control, command, that gives only the shift glyph.
QString glyphsOf(quint32 carbonModifiers, std::initializer_list<quint32> order, bool firstOnly) {
    QString text;
    for (quint32 bit : order) {
        if (!(carbonModifiers & bit))
            continue;
        text += QChar(sideOfBit(bit).glyph);
        if (firstOnly)
            break;
    }
    return text;
}

bool isEnterKey(qint64 keyCode) {
    return keyCode == returnKey || keyCode == keypadEnterKey;
}

} // namespace

bool KeyCombo::isModifierKeyCode(qint64 keyCode) {
    return sideOfKey(keyCode) != nullptr;
}

QString KeyCombo::displayString() const {
    return glyphsOf(carbonModifiers, {control, option, shift, command}, false) + keyName(keyCode);
}

QString KeyCombo::singleKeyDisplayString() const {
    const QString glyph = glyphsOf(carbonModifiers, {shift, option, control, command}, true);
    // A modifier-only combo shows one glyph; with no modifier bits set, or for an ordinary key, it
    // shows the full display string.
    if (isModifierOnly() && !glyph.isEmpty())
        return glyph;
    return displayString();
}

QString KeyCombo::keyName(qint64 keyCode) {
    struct Named {
        qint64 code;
        const char* name;
    };
    static constexpr Named names[] = {
        {0, "A"},  {1, "S"},  {2, "D"},    {3, "F"},       {4, "H"},  {5, "G"},  {6, "Z"},
        {7, "X"},  {8, "C"},  {9, "V"},    {11, "B"},      {12, "Q"}, {13, "W"}, {14, "E"},
        {15, "R"}, {16, "Y"}, {17, "T"},   {18, "1"},      {19, "2"}, {20, "3"}, {21, "4"},
        {22, "6"}, {23, "5"}, {25, "9"},   {26, "7"},      {28, "8"}, {29, "0"}, {31, "O"},
        {32, "U"}, {34, "I"}, {35, "P"},   {36, "Return"}, {37, "L"}, {38, "J"}, {40, "K"},
        {45, "N"}, {46, "M"}, {48, "Tab"}, {49, "Space"},  {50, "`"},
    };
    for (const Named& named : names) {
        if (named.code == keyCode)
            return QString::fromLatin1(named.name);
    }
    // A code outside the table is shown by its number, so 99 reads "Key 99".
    return QStringLiteral("Key %1").arg(keyCode);
}

std::optional<KeyCombo> KeyCombo::modifierKey(quint16 keyCode) {
    if (const ModifierSide* side = sideOfKey(keyCode))
        return KeyCombo{keyCode, side->carbon};
    return std::nullopt;
}

bool KeyCombo::matches(const KeyEvent& event) const {
    const quint64 required = requiredFlags(carbonModifiers);
    if (isModifierOnly()) {
        const bool oneModifierBit = carbonModifiers == command || carbonModifiers == shift ||
                                    carbonModifiers == option || carbonModifiers == control;
        // A single modifier accepts either its left or right key code, so a combo recorded on one
        // side also fires on the other. With several bits, only the recorded key code fits.
        const bool keyFits = oneModifierBit ? (event.keyCode == sideOfBit(carbonModifiers).left ||
                                               event.keyCode == sideOfBit(carbonModifiers).right)
                                            : event.keyCode == keyCode;
        // Flags beyond the required ones are allowed here, unlike for an ordinary key.
        return keyFits && (event.modifierFlags & required) == required;
    }
    // The Return key and the keypad Enter key stand in for each other.
    const bool keyFits = isEnterKey(keyCode) ? isEnterKey(event.keyCode) : event.keyCode == keyCode;
    // After masking with comboFlagsMask, the flags must equal the required set exactly. An extra
    // modifier inside the mask stops the match, while flags outside it are ignored.
    return keyFits && (event.modifierFlags & KeyEvent::comboFlagsMask) == required;
}
