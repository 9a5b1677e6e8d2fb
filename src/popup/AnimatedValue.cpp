/*
 * Computes the shown value as a function of time instead of stepping it frame by frame. setTarget
 * records the start value, target, start time and curve, and valueAt, velocityAt and settledAt
 * evaluate that curve at any later moment. Ease curves move from m_from to m_to by a Bézier
 * progress, and springs add a closed-form oscillator offset to m_to.
 */
#include "popup/AnimatedValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Closer than this to its target and slower than this per second, a spring has come to rest.
constexpr double restOffset = 1e-3;
constexpr double restSpeed = 1e-2;
} // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const auto coordinate = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Bisection on t: x(t) is monotonic for control points within 0...1.
    double lo = 0;
    double hi = 1;
    double t = x;
    // Forty halvings narrow t to within 2^-40. For example, easeInOut at x = 0.5 lands on t = 0.5
    // by symmetry, and y is then 0.5.
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (coordinate(x1, x2, t) < x)
            lo = t;
        else
            hi = t;
    }
    return coordinate(y1, y2, t);
}

// A duration of zero or less finishes at once and avoids a division by zero; cubicBezier clamps an
// x past 1 to 1.
double AnimatedValue::easeProgress(double elapsed) const {
    if (m_curve.duration <= 0)
        return 1;
    const double x = elapsed / m_curve.duration;
    switch (m_curve.curve) {
    case AnimationSpec::Curve::easeIn:
        return cubicBezier(0.42, 0, 1, 1, x);
    case AnimationSpec::Curve::easeOut:
        return cubicBezier(0, 0, 0.58, 1, x);
    case AnimationSpec::Curve::easeInOut:
        return cubicBezier(0.42, 0, 0.58, 1, x);
    case AnimationSpec::Curve::none:
    case AnimationSpec::Curve::spring:
        break;
    }
    return 1;
}

void AnimatedValue::springState(double elapsed, double& offset, double& speed) const {
    // omega is the angular frequency of one response period, with response floored at 1 ms. For
    // example, a response of 0.5 gives omega ≈ 12.57 rad/s. x0 is the starting offset from the
    // target.
    const double omega = 2 * std::numbers::pi / std::max(m_curve.response, 1e-3);
    const double zeta = std::max(m_curve.dampingFraction, 0.0);
    const double x0 = m_from - m_to;
    const double v0 = m_startVelocity;
    const double t = elapsed;
    // Underdamped case: a decaying oscillation at the damped frequency wd. a and b make offset(0)
    // = x0 and speed(0) = v0, and speed is the time derivative of offset.
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double a = x0;
        const double b = (v0 + zeta * omega * x0) / wd;
        const double decay = std::exp(-zeta * omega * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        offset = decay * (a * c + b * s);
        speed = decay * ((b * wd - zeta * omega * a) * c - (a * wd + zeta * omega * b) * s);
    } else {
        // Critically damped (an overdamped spring is treated alike: it only settles later).
        const double b = v0 + omega * x0;
        const double decay = std::exp(-omega * t);
        offset = (x0 + b * t) * decay;
        speed = (b - omega * (x0 + b * t)) * decay;
    }
}

void AnimatedValue::setTarget(double target, const AnimationSpec& curve, double now) {
    if (curve.curve == AnimationSpec::Curve::none) {
        reset(target);
        return;
    }
    // Value and speed are read under the old curve before it is replaced, so a retarget starts
    // from where the view is; only a spring keeps that speed.
    const double shown = valueAt(now);
    const double velocity = velocityAt(now);
    m_from = shown;
    m_to = target;
    m_start = now;
    m_curve = curve;
    m_startVelocity = curve.curve == AnimationSpec::Curve::spring ? velocity : 0;
}

void AnimatedValue::reset(double value) {
    m_from = m_to = value;
    m_startVelocity = 0;
    m_curve = AnimationSpec::none();
}

double AnimatedValue::valueAt(double now) const {
    // A time before the start counts as no time elapsed.
    const double elapsed = std::max(0.0, now - m_start);
    switch (m_curve.curve) {
    case AnimationSpec::Curve::none:
        return m_to;
    case AnimationSpec::Curve::spring: {
        double offset = 0;
        double speed = 0;
        springState(elapsed, offset, speed);
        return m_to + offset;
    }
    default:
        return m_from + (m_to - m_from) * easeProgress(elapsed);
    }
}

double AnimatedValue::velocityAt(double now) const {
    const double elapsed = std::max(0.0, now - m_start);
    if (m_curve.curve == AnimationSpec::Curve::spring) {
        double offset = 0;
        double speed = 0;
        springState(elapsed, offset, speed);
        return speed;
    }
    // After their duration, ease curves stand still. Before it, their speed is a forward
    // difference over 1 ms.
    if (m_curve.curve == AnimationSpec::Curve::none || elapsed >= m_curve.duration)
        return 0;
    constexpr double h = 1e-3;
    return (valueAt(now + h) - valueAt(now)) / h;
}

bool AnimatedValue::settledAt(double now) const {
    const double elapsed = std::max(0.0, now - m_start);
    switch (m_curve.curve) {
    case AnimationSpec::Curve::none:
        return true;
    case AnimationSpec::Curve::spring: {
        double offset = 0;
        double speed = 0;
        springState(elapsed, offset, speed);
        // A spring only approaches its target, so it counts as settled once both its offset and
        // its speed fall below the rest thresholds.
        return std::abs(offset) < restOffset && std::abs(speed) < restSpeed;
    }
    default:
        return elapsed >= m_curve.duration;
    }
}
