/*
 * Tests WheelPhases, which turns wheel events into ScrollInput values with gesture phases. For
 * precise input without platform phases it makes the first event began and the rest changed, then
 * uses the scheduler to send a synthetic ended through the callback after 100ms of silence.
 * Discrete wheel steps keep no phases, and platform phases, momentum included, are passed through
 * with no synthetic end.
 */
#include "popup/WheelPhases.h"
#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class WheelPhasesTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    QList<ScrollInput> ends;
    // Declared after `scheduler` and `ends`, which are initialised first because members are built
    // in declaration order; the callback collects the synthetic ends.
    WheelPhases phases{scheduler, [this](const ScrollInput& end) { ends.append(end); }};
};

TEST_F(WheelPhasesTest, ATouchpadWithoutPhasesBeginsChangesAndEndsAfterSilence) {
    EXPECT_EQ(phases.phased(true, Qt::NoScrollPhase, 0, -4).phase, ScrollPhase::began);
    scheduler.advance(16ms);
    const ScrollInput next = phases.phased(true, Qt::NoScrollPhase, 1, -6);
    EXPECT_EQ(next.phase, ScrollPhase::changed);
    EXPECT_EQ(next.deltaX, 1);
    EXPECT_EQ(next.deltaY, -6);
    EXPECT_TRUE(next.precise);
    // Silence counts from the last event at 16ms: nothing after 99ms more, and one ended after
    // 100ms, precise and with zero delta.
    scheduler.advance(99ms);
    EXPECT_TRUE(ends.isEmpty());
    scheduler.advance(1ms);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].phase, ScrollPhase::ended);
    EXPECT_TRUE(ends[0].precise);
    EXPECT_EQ(ends[0].deltaY, 0);

    EXPECT_EQ(phases.phased(true, Qt::NoScrollPhase, 0, -4).phase, ScrollPhase::began)
        << "the next gesture begins afresh";
}

TEST_F(WheelPhasesTest, WheelStepsStayWithoutPhases) {
    const ScrollInput step = phases.phased(false, Qt::NoScrollPhase, 0, 1);
    EXPECT_FALSE(step.phase);
    EXPECT_FALSE(step.momentumPhase);
    EXPECT_FALSE(step.precise);
    scheduler.advance(1s);
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(WheelPhasesTest, PlatformPhasesAreTakenOverWithTheirMomentum) {
    struct Step {
        Qt::ScrollPhase qt;
        ScrollPhases phase;
        ScrollPhases momentum;
    };
    // ScrollMomentum sets the momentum phase instead, began first and then changed; the ScrollEnd
    // that follows momentum ends the momentum, not the main phase.
    const Step steps[] = {
        {Qt::ScrollBegin, ScrollPhase::began, {}},
        {Qt::ScrollUpdate, ScrollPhase::changed, {}},
        {Qt::ScrollEnd, ScrollPhase::ended, {}},
        {Qt::ScrollBegin, ScrollPhase::began, {}},
        {Qt::ScrollMomentum, {}, ScrollPhase::began},
        {Qt::ScrollMomentum, {}, ScrollPhase::changed},
        {Qt::ScrollEnd, {}, ScrollPhase::ended},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        const ScrollInput input = phases.phased(true, step.qt, 0, -3);
        EXPECT_EQ(input.phase, step.phase);
        EXPECT_EQ(input.momentumPhase, step.momentum);
    }
    // A second of silence after the platform's own end produces no synthetic end.
    scheduler.advance(1s);
    EXPECT_TRUE(ends.isEmpty()) << "no ended event of our own where the platform sends one";
}

} // namespace
