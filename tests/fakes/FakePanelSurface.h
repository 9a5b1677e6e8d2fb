/*
 * Stands in for a panel surface in tests, keeping visibility, frame, glass and opacity as plain
 * state and counting front orders, focus requests and hidden renders. Fades run on the injected
 * Scheduler, and m_fadeGeneration ties each scheduled completion to the fade that started it.
 */
#pragma once

#include "base/Scheduler.h"
#include "popup/PanelSurface.h"

#include <QStringList>

// A panel surface on virtual time: fades end after their duration on the scheduler, and a newer
// fade or a direct opacity write cuts the running one short without its completion.
class FakePanelSurface final : public PanelSurface {
public:
    explicit FakePanelSurface(Scheduler& scheduler) : m_scheduler(scheduler) {}

    bool isVisible() const override { return visible; }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override { m_frame = frame; }
    std::optional<QRectF> screenAreaUnderPointer() const override { return screenArea; }
    void setGlass(std::optional<double> cornerRadius) override { glass = cornerRadius; }
    double contentOpacity() const override { return m_opacity; }
    // Bumping the generation makes any pending fade completion return without touching opacity or
    // calling its callback.
    void setContentOpacity(double opacity) override {
        ++m_fadeGeneration;
        fadeTarget.reset();
        m_opacity = opacity;
    }
    void fadeContent(double opacity, std::chrono::milliseconds duration, Curve curve,
                     std::function<void()> finished) override {
        // Example: a fade to 0 takes generation 1, and a fade to 1 started before it ends takes
        // generation 2; when the first timer fires, 1 != 2, so only the second fade sets opacity
        // and calls back.
        const quint64 generation = ++m_fadeGeneration;
        fadeTarget = opacity;
        lastCurve = curve;
        m_scheduler.after(duration, [this, generation, opacity, finished] {
            if (generation != m_fadeGeneration)
                return;
            m_opacity = opacity;
            fadeTarget.reset();
            if (finished)
                finished();
        });
    }
    void orderFront() override {
        visible = true;
        ++orderFrontCount;
    }
    void orderOut() override { visible = false; }
    void focusContent() override { ++focusCount; }
    bool applicationHasFocusWindow() const override { return appHasFocus; }
    // Calls finished synchronously, before returning.
    void renderHidden(std::function<void()> finished) override {
        ++hiddenRenders;
        if (finished)
            finished();
    }

    bool visible = false;
    std::optional<double> glass;
    // Defaults to a 1920 by 1080 area at the origin.
    std::optional<QRectF> screenArea = QRectF(0, 0, 1920, 1080);
    bool appHasFocus = true;
    // Where a running fade is heading; none while no fade runs.
    std::optional<double> fadeTarget;
    Curve lastCurve = Curve::standard;
    int orderFrontCount = 0;
    int focusCount = 0;
    int hiddenRenders = 0;

private:
    Scheduler& m_scheduler;
    QRectF m_frame;
    double m_opacity = 1;
    quint64 m_fadeGeneration = 0;
};
