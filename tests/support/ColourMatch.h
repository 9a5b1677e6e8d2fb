#pragma once

#include <QColor>

#include <cstdlib>

// Whether each channel of `actual` is within `tolerance` of `expected`: rendering blends edges,
// and covers are cached as JPEG, which moves a colour by a step or two.
inline bool nearColour(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}
