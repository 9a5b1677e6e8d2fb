#pragma once

#include <QAbstractAnimation>
#include <functional>
#include <utility>

// Calls `onFrame` at every frame of the window's animation driver while it runs.
class FrameTicker final : public QAbstractAnimation {
public:
    FrameTicker(std::function<void()> onFrame, QObject* parent)
        : QAbstractAnimation(parent), m_onFrame(std::move(onFrame)) {}
    [[nodiscard]] int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_onFrame(); }

private:
    std::function<void()> m_onFrame;
};
