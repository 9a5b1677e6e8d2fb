/*
 * Frames arrive on the source's thread, are dropped there while no gesture is active, and are
 * otherwise posted to the main thread. There handleFrame tracks one touch: its device, start time
 * and position, last position and the most fingers seen. A frame without fingers ends the touch
 * and passes duration and travel to evaluateGesture, which checks them against the chosen
 * gesture's limits and calls onSummon. For double taps the previous tap's time and finger count
 * survive between touches.
 */
#include "shell/GestureManager.h"

#include "model/GestureSwitch.h"
#include "platform/ContactFrameSource.h"

#include <QMetaObject>
#include <cmath>

GestureManager::GestureManager(ContactFrameSource& source, GestureSwitch& gestureSwitch,
                               std::function<SummonGesture()> summonGesture, QObject* parent)
    : QObject(parent), m_source(source), m_gestureSwitch(gestureSwitch),
      m_summonGesture(std::move(summonGesture)) {}

GestureManager::~GestureManager() {
    if (m_started)
        m_source.stop(); // no frame may be posted to this object once it is gone
}

void GestureManager::setOnSummon(std::function<void()> onSummon) {
    m_onSummon = std::move(onSummon);
}

void GestureManager::start() {
    if (m_started)
        return;
    // Set before the source starts, so a repeated start returns early and the destructor knows to
    // stop the source.
    m_started = true;
    m_gestureSwitch.follow(m_summonGesture());
    m_source.start([this](const ContactFrame& frame) {
        // The source's thread: drop frames at once while no gesture is chosen.
        if (!m_gestureSwitch.gestureActive())
            return;
        // The frame is copied into the posted call, since the callback's reference lasts only for
        // the callback.
        QMetaObject::invokeMethod(
            this, [this, frame] { handleFrame(frame); }, Qt::QueuedConnection);
    });
}

void GestureManager::handleFrame(const ContactFrame& frame) {
    if (m_touchDevice && frame.device != *m_touchDevice)
        return; // another touchpad while a gesture runs
    // End of touch: it is judged only if one began, then all touch state, the device included, is
    // cleared so the next touch may come from any touchpad.
    if (frame.fingers <= 0) {
        if (m_touchStartTime)
            evaluateGesture(frame.timestamp - *m_touchStartTime, m_touchLastX - m_touchStartX,
                            m_touchLastY - m_touchStartY, frame.timestamp);
        m_touchStartTime.reset();
        m_touchDevice.reset();
        m_touchMaxCount = 0;
        return;
    }
    // The first frame with fingers only records the start; nothing is judged yet.
    if (!m_touchStartTime) {
        m_touchDevice = frame.device;
        m_touchStartTime = frame.timestamp;
        m_touchStartX = m_touchLastX = frame.x;
        m_touchStartY = m_touchLastY = frame.y;
        m_touchMaxCount = frame.fingers;
        return;
    }
    // The most fingers seen counts: a touch that starts with two fingers and grows to three is a
    // three-finger touch.
    m_touchMaxCount = std::max(m_touchMaxCount, frame.fingers);
    m_touchLastX = frame.x;
    m_touchLastY = frame.y;
}

void GestureManager::evaluateGesture(double duration, float dx, float dy, double time) {
    // The setting is read again at each touch's end, so a changed gesture applies from the next
    // touch.
    const SummonGesture gesture = m_summonGesture();
    const GestureKind kind = gestureKind(gesture);
    if (kind == GestureKind::none || m_touchMaxCount != fingerCount(gesture))
        return;
    // Example: dx 0.1, dy 0.2 is vertical (0.2 > 0.15); dx 0.2, dy 0.25 is not (0.25 < 0.3).
    const bool vertical = std::abs(dy) > swipeAxisRatio * std::abs(dx);
    switch (kind) {
    case GestureKind::swipeDown:
        // Positive dy counts as downward travel, negative as upward; both need more than 0.2 of
        // travel within 1 second.
        if (duration < swipeMaxDuration && dy > swipeMinTravel && vertical)
            summon();
        return;
    case GestureKind::swipeUp:
        if (duration < swipeMaxDuration && dy < -swipeMinTravel && vertical)
            summon();
        return;
    case GestureKind::tap:
    case GestureKind::doubleTap:
        break;
    case GestureKind::none:
        return;
    }
    // A tap must end within 0.4 and move less than 0.25 along each axis.
    if (!(duration < tapMaxDuration && std::abs(dx) < tapMaxTravel && std::abs(dy) < tapMaxTravel))
        return;
    if (kind == GestureKind::tap) {
        summon();
        return;
    }
    // A second tap with the same finger count within 0.5 of the first summons, and clearing the
    // pair keeps a third tap from counting again.
    if (m_lastTapTime && m_lastTapCount == m_touchMaxCount &&
        time - *m_lastTapTime < doubleTapMaxGap) {
        m_lastTapTime.reset();
        m_lastTapCount = 0;
        summon();
        return;
    }
    // Otherwise this tap becomes the first of a possible pair.
    m_lastTapTime = time;
    m_lastTapCount = m_touchMaxCount;
}

void GestureManager::summon() {
    if (m_onSummon)
        m_onSummon();
}
