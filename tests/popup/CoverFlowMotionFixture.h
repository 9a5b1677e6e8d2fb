#pragma once

// The cover-flow motion over a fake list of albums, and the scroll events that drive it.
#include "base/VirtualScheduler.h"
#include "popup/CoverFlowMotion.h"

#include <QList>
#include <cmath>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
// The published values of the motion, by the signal that announced a change.
enum class Value { scrollSpeed, scrollDirection, isScrolling, isArrowMove, arrowDropplet };
using Curve = AnimationSpec::Curve;

// A list of albums reduced to its count and position; records what the motion sets off.
class FakeMotionHost final : public CoverFlowMotion::Host {
public:
    qsizetype albumCount() const override { return count; }
    double position() const override { return at; }
    qsizetype currentIndex() const override {
        if (count == 0)
            return 0;
        const qsizetype k = qsizetype(std::llround(at));
        return ((k % count) + count) % count;
    }
    void setPosition(double position, const AnimationSpec& curve) override {
        at = position;
        lastCurve = curve;
        ++positionSets;
    }
    void playTickSound() override { ++ticks; }
    void playSettleSound() override { ++settleSounds; }
    void prefetchArtwork() override { ++artworkPrefetches; }
    void scheduleTrackPrefetch() override { ++trackPrefetches; }
    void loadMoreIfNeeded() override { ++loadMoreChecks; }
    void motionSettled() override { ++settled; }

    qsizetype count = 10;
    double at = 0;
    AnimationSpec lastCurve;
    int positionSets = 0;
    QList<Value> changes;
    int ticks = 0;
    int settleSounds = 0;
    int artworkPrefetches = 0;
    int trackPrefetches = 0;
    int loadMoreChecks = 0;
    int settled = 0;
};

// One scroll event `after` the previous one.
struct Event {
    Milliseconds after;
    ScrollInput input;
};

constexpr ScrollPhases none;
constexpr ScrollPhases began = ScrollPhase::began;
constexpr ScrollPhases changed = ScrollPhase::changed;
constexpr ScrollPhases ended = ScrollPhase::ended;

inline Event pad(Milliseconds after, ScrollPhases phase, double dx, double dy = 0,
                 ScrollPhases momentum = none) {
    return {after, ScrollInput{true, phase, momentum, dx, dy}};
}
inline Event wheel(Milliseconds after, double dx, double dy = 0) {
    return {after, ScrollInput{false, none, none, dx, dy}};
}

// A fast horizontal swipe to the right: one card in 10 ms (30 cards per second), ending at
// 1 1/3 cards; then `slowing` events without movement, each keeping 0.7 of the velocity.
inline QList<Event> fastSwipe(int slowing) {
    QList<Event> events{pad(0ms, began, -60), pad(10ms, changed, -60)};
    for (int i = 0; i < slowing; ++i)
        events.append(pad(10ms, changed, 0));
    events.append(pad(10ms, ended, 0));
    return events;
}

// A motion over a list of ten albums at position 0, on virtual time.
struct Rig {
    void play(const QList<Event>& events) {
        for (const Event& event : events) {
            scheduler.advance(event.after);
            motion.scroll(event.input);
        }
    }

    Rig() {
        const auto record = [this](void (CoverFlowMotion::*signal)(), Value value) {
            QObject::connect(&motion, signal, [this, value] { host.changes.append(value); });
        };
        record(&CoverFlowMotion::scrollSpeedChanged, Value::scrollSpeed);
        record(&CoverFlowMotion::scrollDirectionChanged, Value::scrollDirection);
        record(&CoverFlowMotion::isScrollingChanged, Value::isScrolling);
        record(&CoverFlowMotion::isArrowMoveChanged, Value::isArrowMove);
        record(&CoverFlowMotion::arrowDroppletChanged, Value::arrowDropplet);
    }

    FakeMotionHost host;
    VirtualScheduler scheduler;
    CoverFlowMotion motion{host, scheduler};
};

class CoverFlowMotionTest : public ::testing::Test, protected Rig {};
