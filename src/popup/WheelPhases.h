#pragma once

#include "base/Scheduler.h"
#include "base/WorkItem.h"
#include "popup/ScrollInput.h"

#include <Qt>
#include <functional>
#include <optional>

// Gives wheel events the phase sets the cover flow snaps by. Where the platform reports phases
// (a touchpad on Wayland) they are taken over; X11 reports none for a touchpad, so a precise
// event after the last gesture ended begins a gesture, the next ones change it, and a short silence
// ends it with an event of its own. Wheel steps stay without phases.
class WheelPhases {
public:
    // The gesture ends after this much silence.
    static constexpr Milliseconds endSilence{100};

    WheelPhases(Scheduler& scheduler, std::function<void(const ScrollInput&)> deliverEnd);

    // The event as the cover flow takes it.
    ScrollInput phased(bool precise, Qt::ScrollPhase qtPhase, double deltaX, double deltaY);

private:
    ScrollInput fromPlatform(bool precise, Qt::ScrollPhase qtPhase, double deltaX, double deltaY);

    Scheduler& m_scheduler;
    std::function<void(const ScrollInput&)> m_deliverEnd;
    WorkItemSlot m_endWork;
    bool m_inMomentum = false;
};
