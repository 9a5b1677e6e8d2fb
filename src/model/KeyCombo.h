#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// A key combination as stored: a macOS virtual key code and a Carbon modifier mask.
struct KeyCombo {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    qint64 keyCode = 0;
    quint32 carbonModifiers = 0;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

inline size_t qHash(const KeyCombo& combo, size_t seed = 0) {
    return qHashMulti(seed, combo.keyCode, combo.carbonModifiers);
}
