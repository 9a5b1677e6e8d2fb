#pragma once

#include "base/WorkItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

class AnimationClock;

// The busy indicator's nine bars: a centred group of 1, 3, 5, 7 and 9 lit bars in turn, one step
// every 0.435 s while running; it starts again from one bar each time it runs.
class LoadingIndicatorState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("popup/AnimationClock.h")
    Q_PROPERTY(AnimationClock* clock READ clock WRITE setClock NOTIFY clockChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QList<double> opacities READ opacities NOTIFY opacitiesChanged)

public:
    static constexpr int barCount = 9;
    static constexpr std::chrono::milliseconds stepDuration{435};

    explicit LoadingIndicatorState(QObject* parent = nullptr);

    [[nodiscard]] AnimationClock* clock() const { return m_clock; }
    void setClock(AnimationClock* clock);
    [[nodiscard]] bool running() const { return m_running; }
    void setRunning(bool running);
    [[nodiscard]] int litBars() const;
    [[nodiscard]] QList<double> opacities() const;

    // The opacity of `bar` (0...8) with `lit` bars lit.
    static double barOpacity(int bar, int lit);

Q_SIGNALS:
    void clockChanged();
    void runningChanged();
    void opacitiesChanged();

private:
    void scheduleStep();

    QPointer<AnimationClock> m_clock;
    bool m_running = false;
    int m_step = 0;
    WorkItemSlot m_tick;
};
