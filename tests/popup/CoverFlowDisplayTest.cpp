/*
 * Checks CoverFlowDisplay, which follows a set of published Targets from a given time and reports
 * each displayed value at any later time. Each target drives its own animated value; the tracklist
 * flag drives both the card's flip and the list's fade. Following unchanged targets leaves running
 * moves alone, and jumpToTargets settles every value at once.
 */
#include "popup/CoverFlowDisplay.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Targets = CoverFlowDisplay::Targets;

// Each published value drives its own displayed value, and only that one.
TEST(CoverFlowDisplayTest, EachTargetMovesItsOwnValueToIt) {
    // Each case pairs one target change with the getter of the value it should move; the getters
    // take a time.
    const struct {
        const char* name;
        std::function<void(Targets&)> set;
        double (CoverFlowDisplay::*shown)(double) const;
        double expected;
    } cases[] = {
        {"position", [](Targets& t) { t.position = 3; }, &CoverFlowDisplay::position, 3},
        {"scroll speed", [](Targets& t) { t.scrollSpeed = 0.5; }, &CoverFlowDisplay::scrollSpeed,
         0.5},
        {"droplet", [](Targets& t) { t.arrowDropplet = 1; }, &CoverFlowDisplay::arrowDropplet, 1},
        {"confirm", [](Targets& t) { t.confirming = true; }, &CoverFlowDisplay::confirm, 1},
        {"flip", [](Targets& t) { t.trackListOpen = true; }, &CoverFlowDisplay::flip, 1},
        {"tracklist fade", [](Targets& t) { t.trackListOpen = true; },
         &CoverFlowDisplay::trackListOpacity, 1},
        {"hover", [](Targets& t) { t.hovered = true; }, &CoverFlowDisplay::hover, 1},
        {"tilt x", [](Targets& t) { t.tiltX = 0.4; }, &CoverFlowDisplay::tiltX, 0.4},
        {"tilt y", [](Targets& t) { t.tiltY = -0.4; }, &CoverFlowDisplay::tiltY, -0.4},
        {"caption", [](Targets& t) { t.captionOn = true; }, &CoverFlowDisplay::captionOpacity, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoverFlowDisplay display;
        Targets targets;
        // Position and droplet move along curves given with the targets; here both ease out over
        // 0.25, so their moves take time.
        targets.positionCurve = AnimationSpec::easeOut(0.25);
        targets.arrowDroppletCurve = AnimationSpec::easeOut(0.25);
        c.set(targets);
        display.follow(targets, 0);
        EXPECT_EQ((display.*c.shown)(0), 0) << "a new target starts from the value shown";
        EXPECT_FALSE(display.settledAt(0.01));
        // By 5 every value has reached its target.
        EXPECT_NEAR((display.*c.shown)(5), c.expected, 1e-6);
        EXPECT_TRUE(display.settledAt(5));
        // The tracklist turns the card and fades its list in together.
        const bool trackList =
            c.shown == &CoverFlowDisplay::flip || c.shown == &CoverFlowDisplay::trackListOpacity;
        // Every other value stays at 0, except that flip and tracklist fade move together.
        for (const auto& other : cases) {
            const bool sameTarget =
                other.shown == c.shown ||
                (trackList && (other.shown == &CoverFlowDisplay::flip ||
                               other.shown == &CoverFlowDisplay::trackListOpacity));
            if (!sameTarget) {
                EXPECT_EQ((display.*other.shown)(5), 0) << other.name;
            }
        }
    }
}

TEST(CoverFlowDisplayTest, TheSameTargetsAgainLetARunningMoveGoOn) {
    Targets targets;
    targets.position = 3;
    targets.positionCurve = AnimationSpec::easeOut(1.0);
    CoverFlowDisplay once;
    once.follow(targets, 0);
    CoverFlowDisplay twice;
    twice.follow(targets, 0);
    // Following the same targets again at 0.5 does not restart the move, so at 0.75 both displays
    // agree.
    twice.follow(targets, 0.5);
    EXPECT_EQ(twice.position(0.75), once.position(0.75));
    EXPECT_EQ(twice.position(1.0), 3);
}

TEST(CoverFlowDisplayTest, APublishedCurveIsTheOneFollowed) {
    Targets slow;
    slow.position = 1;
    slow.positionCurve = AnimationSpec::easeOut(1.0);
    Targets fast = slow;
    fast.positionCurve = AnimationSpec::none();
    CoverFlowDisplay a;
    a.follow(slow, 0);
    CoverFlowDisplay b;
    b.follow(fast, 0);
    // The eased curve is still on its way at 0.5; with none, the value is there at once.
    EXPECT_LT(a.position(0.5), 1);
    EXPECT_EQ(b.position(0.5), 1);
}

// The caption fades out as a move begins, but leaves at once when the card turns to a tracklist.
TEST(CoverFlowDisplayTest, TheCaptionFadesOutOnlyWithoutATrackList) {
    const struct {
        bool trackListShown;
        double shownAfterTheChange;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trackListShown);
        Targets targets;
        targets.captionOn = true;
        CoverFlowDisplay display;
        display.follow(targets, 0);
        // The caption starts fully shown before the change at time 1.
        display.jumpToTargets();
        targets.captionOn = false;
        targets.trackListShown = c.trackListShown;
        display.follow(targets, 1);
        // Without a tracklist it is still 1 at the start of its fade; with one it is 0 at once.
        // Either way it is gone by 5.
        EXPECT_EQ(display.captionOpacity(1), c.shownAfterTheChange);
        EXPECT_EQ(display.captionOpacity(5), 0);
    }
}

TEST(CoverFlowDisplayTest, JumpingToTheTargetsSettlesEveryValue) {
    Targets targets;
    targets.position = 2;
    targets.positionCurve = AnimationSpec::easeOut(1.0);
    targets.confirming = true;
    targets.captionOn = true;
    CoverFlowDisplay display;
    display.follow(targets, 0);
    display.jumpToTargets();
    // The position, confirm and caption are already at their targets at time 0, with nothing left
    // to run.
    EXPECT_TRUE(display.settledAt(0));
    EXPECT_EQ(display.position(0), 2);
    EXPECT_EQ(display.confirm(0), 1);
    EXPECT_EQ(display.captionOpacity(0), 1);
}

} // namespace
