#pragma once

#include "platform/ContactFrame.h"

#include <QList>
#include <optional>

// Turns one touchpad's evdev events (multitouch protocol B) into contact frames: one frame at
// each report while fingers touch, and a single frame without fingers when the last one lifts.
// The position follows one finger; when it lifts, another finger carries the position on from
// where it stood, so only movement moves it, never a finger landing or lifting.
// Knows nothing of devices, so it is tested on recorded event sequences.
class ContactFrameAssembler {
public:
    struct Event {
        quint16 type = 0;
        quint16 code = 0;
        qint32 value = 0;
        double time = 0; // seconds
    };
    struct Axis {
        int minimum = 0;
        int maximum = 0;
    };
    struct Slot {
        int trackingId = -1; // -1: no contact
        int x = 0;
        int y = 0;
    };

    ContactFrameAssembler(Axis x, Axis y, int slotCount);

    // A frame when the event completes a report that has one.
    std::optional<ContactFrame> feed(const Event& event);
    // After a drop: the device's state as read from it replaces what the events built, and
    // stands as a report of its own.
    std::optional<ContactFrame> resync(const QList<Slot>& contacts, int toolFingers, double time);

    // Fingers from the BTN_TOOL_* key of this code (1 to 5), or 0.
    static int toolFingerCount(quint16 code);

private:
    struct Point {
        float x = 0;
        float y = 0;
    };

    std::optional<ContactFrame> report(double time);
    [[nodiscard]] Point normalised(const Slot& slot) const;
    // The followed finger's slot, after following another when it lifted; none without contacts.
    const Slot* followedSlot(bool touching);

    Axis m_x;
    Axis m_y;
    QList<Slot> m_slots;
    int m_currentSlot = 0;
    int m_toolFingers = 0;
    int m_lastFingers = 0;
    bool m_dropping = false;

    qsizetype m_followedSlot = -1;
    int m_followedTrackingId = -1;
    // The followed finger's position when it was taken up, and the frame's position then.
    Point m_followedOrigin;
    Point m_anchor;
    Point m_position;
};
