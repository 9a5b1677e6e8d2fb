#pragma once

#include "popup/AnimationSpec.h"

// A displayed value that follows its target along an AnimationSpec: ease curves as the cubic
// Béziers of their names, springs as the damped oscillator of their response and damping
// fraction. A new target starts from the value shown at that moment; a spring keeps its speed.
// Times are seconds on any monotonic clock.
class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0) : m_from(value), m_to(value) {}

    void setTarget(double target, const AnimationSpec& curve, double now);
    // Jumps to `value` at once.
    void reset(double value);

    [[nodiscard]] double target() const { return m_to; }
    [[nodiscard]] double valueAt(double now) const;
    [[nodiscard]] bool settledAt(double now) const;

private:
    [[nodiscard]] double velocityAt(double now) const;
    // Progress of an ease curve, 0...1, after `elapsed` seconds.
    [[nodiscard]] double easeProgress(double elapsed) const;
    // Offset from the target and its speed, `elapsed` seconds into a spring.
    void springState(double elapsed, double& offset, double& speed) const;

    double m_from;
    double m_to;
    double m_start = 0;
    double m_startVelocity = 0;
    AnimationSpec m_curve;
};

// The y of a CSS-style cubic Bézier from (0, 0) to (1, 1) at x.
double cubicBezier(double x1, double y1, double x2, double y2, double x);
