/*
 * Turns touchpad, wheel, arrow-key and click input into moves of the host's continuous card
 * position, and publishes speed, direction, scrolling and arrow-pulse values together with the
 * curve of their last change. Precise touchpad events move the position directly, keep a smoothed
 * velocity and its peak, and schedule a snap to a whole card once the gesture stops. Wheel events
 * take one rounded card step per burst, while select and step aim at the copy of a card index
 * nearest the position on the circular list. Snapping, the settle sound, the speed decay and the
 * end of scrolling wait in WorkItemSlot members, so a newer move or stop() can cancel them.
 * markScrolling restarts the settle timer on every move, and centreChangeStep runs the host's tick
 * and prefetching once per new centre card.
 */
#include "popup/CoverFlowMotion.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {
constexpr AnimationSpec wheelStepCurve = AnimationSpec::easeOut(0.25);
constexpr AnimationSpec speedDecayCurve = AnimationSpec::easeOut(1.0);
constexpr AnimationSpec selectCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec momentumStepCurve = AnimationSpec::easeOut(0.25);
constexpr AnimationSpec arrowStepCurve = AnimationSpec::spring(0.18, 0.7);
constexpr AnimationSpec slowSnapCurve = AnimationSpec::easeOut(0.05);
constexpr AnimationSpec fastSnapCurve = AnimationSpec::easeOut(0.1);
constexpr AnimationSpec droppletInCurve = AnimationSpec::easeIn(0.09);
constexpr AnimationSpec droppletOutCurve = AnimationSpec::easeOut(0.09);
// The pulse rises over this long before step() schedules its fall.
constexpr Milliseconds droppletDuration = 90ms;
// A longer wait after a fast gesture leaves room for its momentum events, and the first of those
// cancels the pending snap.
constexpr Milliseconds slowSnapDelay = 20ms;
constexpr Milliseconds fastSnapDelay = 150ms;
// A snap that carries the flow this far sounds once it has come to rest.
constexpr double settleSoundDistance = 0.2;
// Touchpad events closer together than this count as this far apart for the velocity.
constexpr double minimumEventInterval = 0.005;

// True only when the set holds this phase and nothing else; a set of began and changed is not
// exactly began.
bool isExactly(ScrollPhases phases, ScrollPhase phase) {
    return phases == ScrollPhases(phase);
}

// The delta of larger magnitude; the horizontal one only when strictly larger.
double largerDelta(const ScrollInput& input) {
    return std::abs(input.deltaX) > std::abs(input.deltaY) ? input.deltaX : input.deltaY;
}

// Fractional seconds, e.g. 16 ms gives 0.016.
double seconds(Milliseconds duration) {
    return std::chrono::duration<double>(duration).count();
}
} // namespace

double nearestCopy(double target, double position, qsizetype count) {
    if (count <= 0 || !std::isfinite(target) || !std::isfinite(position))
        return target;
    // Whole turns towards position; exactly half a turn away, the copy nearer target wins.
    const double turns = (position - target) / double(count);
    // With count 10 and target 2: position 9.4 gives turns 0.74, ceil(0.24) = 1, so 12; position 7
    // gives turns 0.5, ceil(0) = 0, so 2, and position -3 gives floor(0) = 0, so 2 as well. A
    // non-positive count or a non-finite value returns target unchanged.
    return target + double(count) * (turns > 0 ? std::ceil(turns - 0.5) : std::floor(turns + 0.5));
}

// Host and scheduler are held by reference and must outlive this object.
CoverFlowMotion::CoverFlowMotion(Host& host, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_host(host), m_scheduler(scheduler) {}

// ---- Published values

void CoverFlowMotion::setScrollSpeed(double speed, const AnimationSpec& curve) {
    // An equal value also keeps the stored curve, so a call that changes only the curve has no
    // effect.
    if (m_scrollSpeed == speed)
        return;
    m_scrollSpeed = speed;
    m_scrollSpeedAnimation = curve;
    Q_EMIT scrollSpeedChanged();
}

void CoverFlowMotion::setScrollDirection(double direction) {
    if (m_scrollDirection == direction)
        return;
    m_scrollDirection = direction;
    Q_EMIT scrollDirectionChanged();
}

void CoverFlowMotion::setIsScrolling(bool scrolling) {
    if (m_isScrolling == scrolling)
        return;
    m_isScrolling = scrolling;
    Q_EMIT isScrollingChanged();
}

void CoverFlowMotion::setIsArrowMove(bool arrowMove) {
    if (m_isArrowMove == arrowMove)
        return;
    m_isArrowMove = arrowMove;
    Q_EMIT isArrowMoveChanged();
}

void CoverFlowMotion::setArrowDropplet(double value, const AnimationSpec& curve) {
    if (m_arrowDropplet == value)
        return;
    m_arrowDropplet = value;
    m_arrowDroppletAnimation = curve;
    Q_EMIT arrowDroppletChanged();
}

// ---- Shared steps

void CoverFlowMotion::markScrolling() {
    setIsScrolling(true);
    // Every move reschedules this, so isScrolling and isArrowMove clear and the host hears
    // motionSettled 350 ms after the last move.
    m_settleWork.schedule(m_scheduler, settleDelay, [this] {
        setIsScrolling(false);
        setIsArrowMove(false);
        m_host.motionSettled();
    });
}

void CoverFlowMotion::centreChangeStep() {
    const qsizetype index = m_host.currentIndex();
    // Repeated calls while the same card stays centred do nothing, so a gesture ticks once per
    // card change; noteCentre sets the index without a tick.
    if (index == m_lastClickIndex)
        return;
    m_lastClickIndex = index;
    m_host.playTickSound();
    m_host.prefetchArtwork();
    m_host.scheduleTrackPrefetch();
}

// ---- Scrolling

void CoverFlowMotion::scroll(const ScrollInput& input) {
    // A device or driver fault must not carry the position off the number line.
    if (m_host.albumCount() == 0 || !std::isfinite(input.deltaX) || !std::isfinite(input.deltaY))
        return;
    // step() reads this flag. A momentum end or a fresh touch clears it, and when one event
    // carries both changed and ended, clearing wins.
    if (input.momentumPhase & ScrollPhase::changed)
        m_isMomentumActive = true;
    if (input.momentumPhase & ScrollPhase::ended || input.phase & ScrollPhase::began)
        m_isMomentumActive = false;
    // The inertia after an arrow step must not take the arrow look away.
    const bool pureMomentum = !input.phase && input.momentumPhase;
    if (!pureMomentum)
        setIsArrowMove(false);
    // New input may change the card a snap would come to rest on, so its pending settle sound is
    // dropped.
    m_snapSettleWork.cancel();

    if (input.precise)
        scrollPrecise(input);
    else
        scrollWheel(input);
}

double CoverFlowMotion::lockedDelta(const ScrollInput& input) {
    // The axis is fixed by the first non-zero event after a reset, with ties going to Y; until
    // then the delta counts as 0.
    if (!m_lockedScrollAxisIsX && (input.deltaX != 0 || input.deltaY != 0))
        m_lockedScrollAxisIsX = std::abs(input.deltaX) > std::abs(input.deltaY);
    if (!m_lockedScrollAxisIsX)
        return 0;
    return *m_lockedScrollAxisIsX ? input.deltaX : input.deltaY;
}

void CoverFlowMotion::scrollPrecise(const ScrollInput& input) {
    double points = 0;
    // A new touch resets velocity, peak, timing and axis lock before its first delta is read.
    if (isExactly(input.phase, ScrollPhase::began)) {
        m_scrollVelocity = 0;
        m_peakScrollVelocity = 0;
        m_lastScrollTime.reset();
        m_lockedScrollAxisIsX.reset();
        markScrolling();
        points = lockedDelta(input);
    } else {
        markScrolling();
        // Events with neither phase take the larger delta each time, without the axis lock.
        points = !input.phase && !input.momentumPhase ? largerDelta(input) : lockedDelta(input);
    }
    // 30 points become half a card.
    double delta = points / pointsPerCard;

    const Milliseconds now = m_scheduler.now();
    if (m_lastScrollTime) {
        const double dt = std::max(seconds(now - *m_lastScrollTime), minimumEventInterval);
        // Smoothed with weights 0.7 and 0.3, negated to follow the position, which moves by
        // -delta. From rest, delta 0.5 over 0.01 s gives -15 cards per second, and the published
        // speed is min(15 / 15, 1) = 1.
        m_scrollVelocity = 0.7 * m_scrollVelocity - 0.3 * delta / dt;
        setScrollSpeed(std::min(std::abs(m_scrollVelocity) / 15, 1.0), AnimationSpec::none());
        m_peakScrollVelocity = std::max(m_peakScrollVelocity, std::abs(m_scrollVelocity));
    }
    // The first event of a gesture has no previous time, so its peak is still 0 and it always
    // moves at a third.
    if (m_peakScrollVelocity < slowPeak)
        delta /= 3;
    m_lastScrollTime = now;

    // Momentum after an arrow step keeps the arrow's direction.
    if (delta != 0 && !m_isArrowMove)
        setScrollDirection(delta < 0 ? 1.0 : -1.0);
    m_host.setPosition(m_host.position() - delta, AnimationSpec::none());
    centreChangeStep();

    // Only exact began or changed phases count as moving; ended, cancelled, mixed or empty phase
    // sets each schedule a snap.
    const bool moving = isExactly(input.phase, ScrollPhase::began) ||
                        isExactly(input.phase, ScrollPhase::changed) ||
                        isExactly(input.momentumPhase, ScrollPhase::began) ||
                        isExactly(input.momentumPhase, ScrollPhase::changed);
    if (moving)
        m_snapWork.cancel();
    else // Momentum that follows within the delay cancels the snap with its first event.
        scheduleSnap(m_peakScrollVelocity < slowPeak ? slowSnapDelay : fastSnapDelay);
    m_host.loadMoreIfNeeded();
}

void CoverFlowMotion::scrollWheel(const ScrollInput& input) {
    const double d = largerDelta(input);
    // A zero delta leaves every timer as it was.
    if (d == 0)
        return;
    const Milliseconds now = m_scheduler.now();
    // Wheels report one notch as a burst of events: take one step per burst.
    if (m_lastWheelSectionTime && now - *m_lastWheelSectionTime < wheelStepInterval)
        return;
    // Only events that step record their time, so events every 20 ms step on every third event, 60
    // ms apart.
    m_lastWheelSectionTime = now;

    markScrolling();
    // Touchpad state is cleared so a later gesture starts fresh; the half speed falls to 0 350 ms
    // after the last wheel step.
    m_scrollVelocity = 0;
    setScrollSpeed(0.5, AnimationSpec::none());
    m_lastScrollTime.reset();
    m_snapWork.cancel();
    m_scrollSpeedDecayWork.schedule(m_scheduler, settleDelay,
                                    [this] { setScrollSpeed(0, speedDecayCurve); });

    // A positive delta moves back one card: from 4.3, the target is 3.
    const double target = std::round(m_host.position()) + (d > 0 ? -1 : 1);
    m_host.setPosition(target, wheelStepCurve);
    centreChangeStep();
    m_host.loadMoreIfNeeded();
}

// ---- Snapping

void CoverFlowMotion::scheduleSnap(Milliseconds delay) {
    m_snapWork.schedule(m_scheduler, delay, [this] { snap(); });
}

void CoverFlowMotion::snap() {
    if (m_host.albumCount() == 0)
        return;
    // A snap ends the gesture, so any momentum is over.
    m_isMomentumActive = false;
    markScrolling();

    const double start = m_host.position();
    double target = std::round(start);
    // Velocity 8 gives fling 0.8: from 4.4 the target is round(5.2) = 5 instead of 4. Velocity 4
    // gives 0.4, which is too small to fling. The clamp keeps a fling within about one card.
    const double fling = std::clamp(0.1 * m_scrollVelocity, -1.0, 1.0);
    if (m_peakScrollVelocity >= slowPeak && std::abs(fling) > 0.5)
        target = std::round(start + fling);

    // The peak is read before the reset, to choose the curve.
    const double peak = m_peakScrollVelocity;
    m_peakScrollVelocity = 0;
    m_scrollVelocity = 0;
    setScrollSpeed(0, speedDecayCurve);
    if (target != start)
        setScrollDirection(target > start ? 1.0 : -1.0);
    m_host.setPosition(target, peak < slowPeak ? slowSnapCurve : fastSnapCurve);
    centreChangeStep();
    m_host.prefetchArtwork();

    m_snapSettleWork.cancel();
    // Only a snap of more than 0.2 card sounds, and only if the same card is still centred 350 ms
    // later.
    if (std::abs(target - start) > settleSoundDistance) {
        const qsizetype noted = m_host.currentIndex();
        m_snapSettleWork.schedule(m_scheduler, settleDelay, [this, noted] {
            if (m_host.currentIndex() == noted)
                m_host.playSettleSound();
        });
    }
}

// ---- Selection and arrow steps

void CoverFlowMotion::select(qsizetype index) {
    if (m_host.albumCount() == 0)
        return;
    setIsArrowMove(false);
    m_snapSettleWork.cancel();
    markScrolling();

    const double position = m_host.position();
    // The target can lie outside 0 to count - 1: index 2 of 10 seen from position 9.4 becomes 12.
    const double target = nearestCopy(double(index), position, m_host.albumCount());
    if (target != position)
        setScrollDirection(target > position ? 1.0 : -1.0);
    m_host.setPosition(target, selectCurve);
    centreChangeStep();
    m_host.prefetchArtwork();
    m_host.loadMoreIfNeeded();
}

void CoverFlowMotion::step(int by) {
    if (m_host.albumCount() == 0)
        return;
    // During momentum an arrow key only redirects the flow, without the arrow look.
    const bool momentum = m_isMomentumActive;
    if (!momentum) {
        setIsArrowMove(true);
        setScrollDirection(by >= 0 ? 1.0 : -1.0);
    }
    // A pending touchpad snap would otherwise override the step.
    m_snapWork.cancel();
    markScrolling();
    if (!momentum) {
        setArrowDropplet(1, droppletInCurve);
        // The weak pointer expires with this object, so a late fall does nothing. These falls are
        // never cancelled: quick repeated steps each schedule one, and the first one due lowers
        // the pulse.
        m_scheduler.after(droppletDuration, [this, alive = std::weak_ptr<char>(m_alive)] {
            if (alive.lock())
                setArrowDropplet(0, droppletOutCurve);
        });
    }

    const double target =
        nearestCopy(double(m_host.currentIndex() + by), m_host.position(), m_host.albumCount());
    m_host.setPosition(target, momentum ? momentumStepCurve : arrowStepCurve);
    centreChangeStep();
    m_host.prefetchArtwork();
    m_host.loadMoreIfNeeded();
}

// ---- Stopping

void CoverFlowMotion::stop() {
    // All four slots are cancelled; an arrow pulse already in flight still falls on its own.
    m_snapWork.cancel();
    m_snapSettleWork.cancel();
    m_settleWork.cancel();
    m_scrollSpeedDecayWork.cancel();
    setIsScrolling(false);
    setIsArrowMove(false);
    m_isMomentumActive = false;
    m_scrollVelocity = 0;
    m_peakScrollVelocity = 0;
    setScrollSpeed(0, AnimationSpec::none());
    // Jumps to the nearest whole card with no animation.
    m_host.setPosition(std::round(m_host.position()), AnimationSpec::none());
}

void CoverFlowMotion::resetSpeed() {
    // The position, the scrolling flags and any pending snap are left as they are.
    setScrollSpeed(0, AnimationSpec::none());
    m_scrollVelocity = 0;
    m_peakScrollVelocity = 0;
    m_scrollSpeedDecayWork.cancel();
}
