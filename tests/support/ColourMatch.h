#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Whether each channel of `actual` is within `tolerance` of `expected`: rendering blends edges,
// and covers are cached as JPEG, which moves a colour by a step or two.
inline bool nearColour(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The WCAG contrast ratio of two opaque colours: 1 for equal ones, 21 for black on white.
inline double contrastRatio(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}
