#pragma once

#include "model/SummonGesture.h"
#include "platform/ContactFrame.h"
#include "shell/SummonGestureSource.h"

#include <QObject>
#include <functional>
#include <optional>

class ContactFrameSource;
class GestureSwitch;

// Recognizes the summon gesture chosen in the settings (taps, double taps, vertical swipes of
// three to five fingers) from touchpad contact frames, and calls onSummon on the main thread.
// One gesture runs from the first frame with fingers to the next frame without; it follows the
// touchpad that began it and ignores the others until then.
class GestureManager final : public QObject, public SummonGestureSource {
    Q_OBJECT
public:
    static constexpr double tapMaxDuration = 0.4;
    static constexpr double tapMaxTravel = 0.25;
    static constexpr double doubleTapMaxGap = 0.5;
    static constexpr double swipeMaxDuration = 1.0;
    static constexpr double swipeMinTravel = 0.2;
    static constexpr double swipeAxisRatio = 1.5;

    GestureManager(ContactFrameSource& source, GestureSwitch& gestureSwitch,
                   std::function<SummonGesture()> summonGesture, QObject* parent = nullptr);
    ~GestureManager() override;

    void setOnSummon(std::function<void()> onSummon) override;
    // Once: sets the gesture switch from the setting and starts the source. A source without
    // touchpads leaves the program without gestures (the source logs why).
    void start() override;

    // One frame, on the main thread.
    void handleFrame(const ContactFrame& frame);

private:
    void evaluateGesture(double duration, float dx, float dy, double time);
    void summon();

    ContactFrameSource& m_source;
    GestureSwitch& m_gestureSwitch;
    std::function<SummonGesture()> m_summonGesture;
    std::function<void()> m_onSummon;
    bool m_started = false;

    std::optional<quint64> m_touchDevice;
    std::optional<double> m_touchStartTime;
    float m_touchStartX = 0;
    float m_touchStartY = 0;
    float m_touchLastX = 0;
    float m_touchLastY = 0;
    int m_touchMaxCount = 0;
    std::optional<double> m_lastTapTime;
    int m_lastTapCount = 0;
};
