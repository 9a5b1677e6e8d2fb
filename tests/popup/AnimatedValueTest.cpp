/*
 * Checks AnimatedValue's eased and spring motions through valueAt and settledAt, which take an
 * absolute time, and the cubicBezier helper behind the eased curves.
 */
#include "popup/AnimatedValue.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimatedValueTest, EaseCurvesFollowTheirBeziers) {
    // Control points (0, 0, 0.58, 1) give 0.6846 at half time; the mirrored pair gives 1 - 0.6846
    // = 0.3154 and the symmetric pair exactly 0.5.
    EXPECT_NEAR(cubicBezier(0, 0, 0.58, 1, 0.5), 0.6846, 1e-3) << "ease-out is ahead at half time";
    EXPECT_NEAR(cubicBezier(0.42, 0, 1, 1, 0.5), 0.3154, 1e-3);
    EXPECT_NEAR(cubicBezier(0.42, 0, 0.58, 1, 0.5), 0.5, 1e-6);

    AnimatedValue value(2);
    value.setTarget(3, AnimationSpec::easeOut(0.25), 10);
    EXPECT_DOUBLE_EQ(value.valueAt(10), 2);
    // Half of the 0.25 s move from 2 to 3 gives 2 + 1 × 0.6846.
    EXPECT_NEAR(value.valueAt(10.125), 2.6846, 1e-3);
    EXPECT_FALSE(value.settledAt(10.2));
    EXPECT_DOUBLE_EQ(value.valueAt(10.25), 3);
    EXPECT_TRUE(value.settledAt(10.25));
}

TEST(AnimatedValueTest, WithoutACurveTheValueJumps) {
    AnimatedValue value(0);
    value.setTarget(5, AnimationSpec::none(), 1);
    EXPECT_DOUBLE_EQ(value.valueAt(1), 5);
    EXPECT_TRUE(value.settledAt(1));
}

TEST(AnimatedValueTest, ANewTargetStartsFromWhatIsShown) {
    AnimatedValue value(0);
    value.setTarget(1, AnimationSpec::easeInOut(1), 0);
    const double shown = value.valueAt(0.5);
    // The second target starts at the value shown at 0.5, so the picture does not jump, and the
    // value lands at 2 one second later.
    value.setTarget(2, AnimationSpec::easeInOut(1), 0.5);
    EXPECT_DOUBLE_EQ(value.valueAt(0.5), shown);
    EXPECT_DOUBLE_EQ(value.valueAt(1.5), 2);
}

TEST(AnimatedValueTest, SpringsOvershootAndSettle) {
    AnimatedValue value(0);
    value.setTarget(1, AnimationSpec::spring(0.25, 0.7), 0);
    double peak = 0;
    for (double t = 0; t < 1; t += 0.005)
        peak = std::max(peak, value.valueAt(t));
    EXPECT_GT(peak, 1.0) << "damping 0.7 overshoots a little";
    EXPECT_LT(peak, 1.1);
    EXPECT_FALSE(value.settledAt(0.1));
    EXPECT_TRUE(value.settledAt(1.0));
    EXPECT_NEAR(value.valueAt(1.0), 1, 1e-3);

    // Retargeted in flight, the spring keeps its speed: no kink in the motion.
    AnimatedValue moving(0);
    moving.setTarget(1, AnimationSpec::spring(0.25, 0.7), 0);
    // Speeds are taken as differences over 0.001 just before and just after the retarget; they
    // must agree within 10%.
    const double before = moving.valueAt(0.05) - moving.valueAt(0.049);
    moving.setTarget(2, AnimationSpec::spring(0.25, 0.7), 0.05);
    const double after = moving.valueAt(0.051) - moving.valueAt(0.05);
    EXPECT_NEAR(after, before, std::abs(before) * 0.1);
}

TEST(AnimatedValueTest, ACriticallyDampedSpringDoesNotOvershoot) {
    AnimatedValue value(0);
    value.setTarget(1, AnimationSpec::spring(0.3, 1), 0);
    // With the second spring argument at 1, the value approaches 1 from below for the whole 2 s
    // and never passes it beyond rounding.
    for (double t = 0; t < 2; t += 0.01)
        EXPECT_LE(value.valueAt(t), 1 + 1e-9);
}

} // namespace
