/*
 * Turns wheel events into the phased input the cover flow snaps by. Events that carry a platform
 * phase are mapped one to one, with momentum tracked across events. Precise events without a phase
 * begin a gesture when no end is pending and change it otherwise. A timer delivers the ending as
 * an event of its own. Wheel steps pass with no phase at all.
 */
#include "popup/WheelPhases.h"

WheelPhases::WheelPhases(Scheduler& scheduler, std::function<void(const ScrollInput&)> deliverEnd)
    : m_scheduler(scheduler), m_deliverEnd(std::move(deliverEnd)) {}

ScrollInput WheelPhases::phased(bool precise, Qt::ScrollPhase qtPhase, double deltaX,
                                double deltaY) {
    if (qtPhase != Qt::NoScrollPhase)
        return fromPlatform(precise, qtPhase, deltaX, deltaY);
    ScrollInput input{precise, {}, {}, deltaX, deltaY};
    if (!precise)
        return input;
    // A gesture runs until its silence ended it.
    input.phase = m_endWork.isPending() ? ScrollPhase::changed : ScrollPhase::began;
    // The ended event goes out through `m_deliverEnd` rather than as a return value, because no
    // wheel event arrives to carry it.
    m_endWork.schedule(m_scheduler, endSilence, [this] {
        m_deliverEnd(ScrollInput{true, ScrollPhase::ended, {}, 0, 0});
    });
    return input;
}

ScrollInput WheelPhases::fromPlatform(bool precise, Qt::ScrollPhase qtPhase, double deltaX,
                                      double deltaY) {
    ScrollInput input{precise, {}, {}, deltaX, deltaY};
    switch (qtPhase) {
    case Qt::ScrollBegin:
        // A new gesture clears any momentum flag left over from an earlier gesture that never got
        // its ScrollEnd.
        m_inMomentum = false;
        input.phase = ScrollPhase::began;
        break;
    case Qt::ScrollUpdate:
        input.phase = ScrollPhase::changed;
        break;
    case Qt::ScrollMomentum:
        input.momentumPhase = m_inMomentum ? ScrollPhase::changed : ScrollPhase::began;
        m_inMomentum = true;
        break;
    case Qt::ScrollEnd:
        // One ScrollEnd closes whichever part is running: the momentum phase if momentum events
        // came since the last begin, otherwise the finger phase.
        if (m_inMomentum)
            input.momentumPhase = ScrollPhase::ended;
        else
            input.phase = ScrollPhase::ended;
        m_inMomentum = false;
        break;
    case Qt::NoScrollPhase:
        break;
    }
    return input;
}
