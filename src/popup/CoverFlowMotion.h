#pragma once

#include "base/Scheduler.h"
#include "base/WorkItem.h"
#include "popup/AnimationSpec.h"
#include "popup/ScrollInput.h"

#include <QObject>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>

// The copy of card `target` (target + k × count) nearest to `position` on the circular list: the
// one the flow reaches by the shorter way.
double nearestCopy(double target, double position, qsizetype count);

// How the cover flow moves: touchpad gestures with their velocity, peak and axis lock, wheel
// steps, arrow steps and clicks on side cards change the continuous position; a gesture ends by
// snapping to a whole card (one further after a fast fling). The position itself belongs to the
// host, which also carries out what a new centre card sets off. Every "now" and every delay goes
// through the scheduler. Main thread only.
class CoverFlowMotion final : public QObject {
    Q_OBJECT
    // Normalised scroll speed, 0 to 1, with the curve of its last change.
    Q_PROPERTY(double scrollSpeed READ scrollSpeed NOTIFY scrollSpeedChanged)
    Q_PROPERTY(
        AnimationSpec scrollSpeedAnimation READ scrollSpeedAnimation NOTIFY scrollSpeedChanged)
    // +1 or -1: the direction of the last move.
    Q_PROPERTY(double scrollDirection READ scrollDirection NOTIFY scrollDirectionChanged)
    Q_PROPERTY(bool isScrolling READ isScrolling NOTIFY isScrollingChanged)
    Q_PROPERTY(bool isArrowMove READ isArrowMove NOTIFY isArrowMoveChanged)
    // The pulse of an arrow-key move, 0 to 1, with the curve of its last change.
    Q_PROPERTY(double arrowDropplet READ arrowDropplet NOTIFY arrowDroppletChanged)
    Q_PROPERTY(AnimationSpec arrowDroppletAnimation READ arrowDroppletAnimation NOTIFY
                   arrowDroppletChanged)

public:
    class Host {
    public:
        virtual ~Host() = default;
        [[nodiscard]] virtual qsizetype albumCount() const = 0;
        [[nodiscard]] virtual double position() const = 0;
        [[nodiscard]] virtual qsizetype currentIndex() const = 0;
        virtual void setPosition(double position, const AnimationSpec& curve) = 0;

        virtual void playTickSound() = 0;
        virtual void playSettleSound() = 0;
        virtual void prefetchArtwork() = 0;
        virtual void scheduleTrackPrefetch() = 0;
        virtual void loadMoreIfNeeded() = 0;
        // The motion came to rest 0.35 s after the last move.
        virtual void motionSettled() = 0;
    };

    static constexpr double pointsPerCard = 60;
    // Below this peak speed (cards per second) a gesture is slow: it moves at a third of the
    // rate, snaps sooner and never flings.
    static constexpr double slowPeak = 3;
    static constexpr std::chrono::milliseconds wheelStepInterval{50};
    static constexpr std::chrono::milliseconds settleDelay{350};

    CoverFlowMotion(Host& host, Scheduler& scheduler, QObject* parent = nullptr);

    // A scroll-wheel or touchpad event while no tracklist is open.
    void scroll(const ScrollInput& input);
    // Moves to the card at `index` by the shorter way round (a click on a side card).
    Q_INVOKABLE void select(qsizetype index);
    // One card left (-1) or right (+1).
    void step(int by);
    // Ends every motion at once on the nearest whole card (the tracklist opens).
    void stop();
    // Back to no speed (the list is reloaded).
    void resetSpeed();
    // The panel shows again: the next wheel step counts at once, and the centre on show is the
    // one the last tick was for.
    void forgetWheelStep() { m_lastWheelSectionTime.reset(); }
    void noteCentre(qsizetype index) { m_lastClickIndex = index; }

    [[nodiscard]] double scrollSpeed() const { return m_scrollSpeed; }
    [[nodiscard]] const AnimationSpec& scrollSpeedAnimation() const {
        return m_scrollSpeedAnimation;
    }
    [[nodiscard]] double scrollDirection() const { return m_scrollDirection; }
    [[nodiscard]] bool isScrolling() const { return m_isScrolling; }
    [[nodiscard]] bool isArrowMove() const { return m_isArrowMove; }
    [[nodiscard]] double arrowDropplet() const { return m_arrowDropplet; }
    [[nodiscard]] const AnimationSpec& arrowDroppletAnimation() const {
        return m_arrowDroppletAnimation;
    }
    [[nodiscard]] bool isMomentumActive() const { return m_isMomentumActive; }
    [[nodiscard]] double scrollVelocity() const { return m_scrollVelocity; }
    [[nodiscard]] double peakScrollVelocity() const { return m_peakScrollVelocity; }
    [[nodiscard]] qsizetype lastClickIndex() const { return m_lastClickIndex; }

Q_SIGNALS:
    void scrollSpeedChanged();
    void scrollDirectionChanged();
    void isScrollingChanged();
    void isArrowMoveChanged();
    void arrowDroppletChanged();

private:
    void scrollPrecise(const ScrollInput& input);
    void scrollWheel(const ScrollInput& input);
    double lockedDelta(const ScrollInput& input);
    void markScrolling();
    void scheduleSnap(Milliseconds delay);
    void snap();
    // Tick, covers and tracks for a new centre card; once per motion however many cards passed.
    void centreChangeStep();

    void setScrollSpeed(double speed, const AnimationSpec& curve);
    void setScrollDirection(double direction);
    void setIsScrolling(bool scrolling);
    void setIsArrowMove(bool arrowMove);
    void setArrowDropplet(double value, const AnimationSpec& curve);

    Host& m_host;
    Scheduler& m_scheduler;

    double m_scrollSpeed = 0;
    AnimationSpec m_scrollSpeedAnimation;
    double m_scrollDirection = 1.0;
    bool m_isScrolling = false;
    bool m_isArrowMove = false;
    double m_arrowDropplet = 0;
    AnimationSpec m_arrowDroppletAnimation;

    bool m_isMomentumActive = false;
    double m_scrollVelocity = 0;
    double m_peakScrollVelocity = 0;
    std::optional<Milliseconds> m_lastScrollTime;
    std::optional<Milliseconds> m_lastWheelSectionTime;
    std::optional<bool> m_lockedScrollAxisIsX;
    qsizetype m_lastClickIndex = 0;

    WorkItemSlot m_snapWork;
    WorkItemSlot m_snapSettleWork;
    WorkItemSlot m_settleWork;
    WorkItemSlot m_scrollSpeedDecayWork;
    // The end of an arrow droplet is never cancelled; it only needs to know this object lives.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
