/*
 * Builds contact frames from multitouch evdev events. feed() gathers slot, tracking-id, position
 * and tool-key state between reports, and each SYN_REPORT calls report(), which counts fingers and
 * moves the position by the followed finger's travel. After SYN_DROPPED, events are discarded up
 * to the next report, and resync() overwrites the slots with the device's state. The followed
 * slot, its origin and the anchor persist across reports, so only movement shifts the position.
 */
#include "platform/ContactFrameAssembler.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <utility>

namespace {
// Maps a raw value into 0 to 1: with minimum 0 and maximum 1000, 250 gives 0.25 and 1200 clamps to
// 1; an axis without span reads as 0.
float normalisedOn(int value, ContactFrameAssembler::Axis axis) {
    const int span = axis.maximum - axis.minimum;
    if (span <= 0)
        return 0;
    return std::clamp(float(value - axis.minimum) / float(span), 0.0f, 1.0f);
}
} // namespace

// At least one slot is kept, so report() can read the front slot when only the tool key counts
// fingers.
ContactFrameAssembler::ContactFrameAssembler(Axis x, Axis y, int slotCount)
    : m_x(x), m_y(y), m_slots(std::max(slotCount, 1)) {}

int ContactFrameAssembler::toolFingerCount(quint16 code) {
    switch (code) {
    case BTN_TOOL_FINGER:
        return 1;
    case BTN_TOOL_DOUBLETAP:
        return 2;
    case BTN_TOOL_TRIPLETAP:
        return 3;
    case BTN_TOOL_QUADTAP:
        return 4;
    case BTN_TOOL_QUINTTAP:
        return 5;
    default:
        return 0;
    }
}

std::optional<ContactFrame> ContactFrameAssembler::feed(const Event& event) {
    if (event.type == EV_SYN) {
        // After a drop, every event up to the next SYN_REPORT is ignored, and that report ends the
        // drop without a frame.
        if (event.code == SYN_DROPPED) {
            m_dropping = true; // the rest of this report is lost
            return std::nullopt;
        }
        if (event.code != SYN_REPORT)
            return std::nullopt;
        if (m_dropping) {
            m_dropping = false;
            return std::nullopt;
        }
        return report(event.time);
    }
    if (m_dropping)
        return std::nullopt;

    if (event.type == EV_KEY) {
        if (const int count = toolFingerCount(event.code)) {
            // A release clears the count only when it matches the current tool, so a new tool key
            // pressed before the old one is released is not undone.
            if (event.value)
                m_toolFingers = count;
            else if (m_toolFingers == count)
                m_toolFingers = 0;
        }
        return std::nullopt;
    }
    if (event.type != EV_ABS)
        return std::nullopt;
    if (event.code == ABS_MT_SLOT) {
        m_currentSlot = event.value;
        return std::nullopt;
    }
    if (m_currentSlot < 0 || m_currentSlot >= m_slots.size())
        return std::nullopt; // a slot the device did not announce
    Slot& slot = m_slots[m_currentSlot];
    switch (event.code) {
    case ABS_MT_TRACKING_ID:
        slot.trackingId = event.value;
        break;
    case ABS_MT_POSITION_X:
        slot.x = event.value;
        break;
    case ABS_MT_POSITION_Y:
        slot.y = event.value;
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<ContactFrame> ContactFrameAssembler::resync(const QList<Slot>& contacts,
                                                          int toolFingers, double time) {
    // Slots past the given contacts are emptied, and contacts past the announced slots are left
    // out.
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_slots[i] = i < contacts.size() ? contacts[i] : Slot{};
    m_toolFingers = toolFingers;
    m_dropping = false;
    return report(time);
}

ContactFrameAssembler::Point ContactFrameAssembler::normalised(const Slot& slot) const {
    return {normalisedOn(slot.x, m_x), normalisedOn(slot.y, m_y)};
}

const ContactFrameAssembler::Slot* ContactFrameAssembler::followedSlot(bool touching) {
    // The same slot stays followed while it holds the same tracking id; a new id there counts as a
    // new finger.
    if (m_followedSlot >= 0 && m_slots[m_followedSlot].trackingId == m_followedTrackingId)
        return &m_slots[m_followedSlot];
    const auto next = std::find_if(m_slots.cbegin(), m_slots.cend(),
                                   [](const Slot& slot) { return slot.trackingId >= 0; });
    if (next == m_slots.cend()) {
        m_followedSlot = -1;
        return nullptr;
    }
    // Otherwise the lowest slot with a contact is taken up. With the position at 0.4 and a new
    // finger at 0.7 mid-touch, the anchor is 0.4 and the origin 0.7, so a move to 0.75 gives 0.45.
    m_followedSlot = next - m_slots.cbegin();
    m_followedTrackingId = next->trackingId;
    m_followedOrigin = normalised(*next);
    // A finger taken up mid-touch carries the position on from where it stood.
    m_anchor = touching ? m_position : m_followedOrigin;
    return &*next;
}

std::optional<ContactFrame> ContactFrameAssembler::report(double time) {
    int active = 0;
    for (const Slot& slot : m_slots)
        if (slot.trackingId >= 0)
            ++active;
    // A pad tracks fewer slots than it counts fingers: the tool key knows better then.
    const int fingers = std::max(active, m_toolFingers);
    // previous tells a fresh touch from a continuing one; dropping to zero fingers yields one
    // empty frame, then nothing until a finger returns.
    const int previous = std::exchange(m_lastFingers, fingers);
    if (fingers == 0) {
        m_followedSlot = -1;
        if (previous == 0)
            return std::nullopt;
        return ContactFrame{0, 0, 0, 0, time};
    }
    const bool touching = previous > 0;
    // With no followed slot during a touch, the position stays where it was.
    if (const Slot* followed = followedSlot(touching)) {
        const Point now = normalised(*followed);
        m_position = {std::clamp(m_anchor.x + (now.x - m_followedOrigin.x), 0.0f, 1.0f),
                      std::clamp(m_anchor.y + (now.y - m_followedOrigin.y), 0.0f, 1.0f)};
    } else if (!touching) {
        m_position = normalised(m_slots.front()); // counted by the tool key, no contact tracked
    }
    return ContactFrame{0, fingers, m_position.x, m_position.y, time};
}
