#include "platform/ContactFrameAssembler.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <utility>

namespace {
float normalised(int value, ContactFrameAssembler::Axis axis) {
    const int span = axis.maximum - axis.minimum;
    if (span <= 0)
        return 0;
    return std::clamp(float(value - axis.minimum) / float(span), 0.0f, 1.0f);
}
} // namespace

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
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_slots[i] = i < contacts.size() ? contacts[i] : Slot{};
    m_toolFingers = toolFingers;
    m_dropping = false;
    return report(time);
}

std::optional<ContactFrame> ContactFrameAssembler::report(double time) {
    const Slot* first = nullptr;
    int active = 0;
    for (const Slot& slot : m_slots) {
        if (slot.trackingId < 0)
            continue;
        ++active;
        if (!first)
            first = &slot;
    }
    // A pad tracks fewer slots than it counts fingers: the tool key knows better then.
    const int fingers = std::max(active, m_toolFingers);
    const int previous = std::exchange(m_lastFingers, fingers);
    if (fingers == 0) {
        if (previous == 0)
            return std::nullopt;
        return ContactFrame{0, 0, 0, 0, time};
    }
    const Slot& position = first ? *first : m_slots.front();
    return ContactFrame{0, fingers, normalised(position.x, m_x), normalised(position.y, m_y), time};
}
