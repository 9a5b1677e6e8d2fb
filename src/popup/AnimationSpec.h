#pragma once

#include <QMetaType>
#include <QObject>

// The curve with which the view moves a displayed value to a published one. The published value
// takes its target at once; the view interpolates towards it (ease curves as cubic Béziers,
// springs as a damped oscillator).
struct AnimationSpec {
    Q_GADGET
    Q_PROPERTY(Curve curve MEMBER curve)
    // Seconds; for the ease curves.
    Q_PROPERTY(double duration MEMBER duration)
    // Seconds and 0...1; for the spring.
    Q_PROPERTY(double response MEMBER response)
    Q_PROPERTY(double dampingFraction MEMBER dampingFraction)

public:
    enum class Curve { none, easeIn, easeOut, easeInOut, spring };
    Q_ENUM(Curve)

    Curve curve = Curve::none;
    double duration = 0;
    double response = 0;
    double dampingFraction = 0;

    static constexpr AnimationSpec none() { return {}; }
    static constexpr AnimationSpec easeIn(double seconds) { return {Curve::easeIn, seconds}; }
    static constexpr AnimationSpec easeOut(double seconds) { return {Curve::easeOut, seconds}; }
    static constexpr AnimationSpec easeInOut(double seconds) { return {Curve::easeInOut, seconds}; }
    static constexpr AnimationSpec spring(double response, double dampingFraction) {
        return {Curve::spring, 0, response, dampingFraction};
    }

    bool operator==(const AnimationSpec&) const = default;
};

Q_DECLARE_METATYPE(AnimationSpec)
