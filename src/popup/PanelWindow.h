#pragma once

#include "platform/KeyTranslator.h"
#include "popup/PanelGlass.h"
#include "popup/PanelSurface.h"
#include "popup/WheelPhases.h"

#include <QPointer>
#include <QQuickWindow>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class PopupCoordinator;
class PopupPanelController;
class QPropertyAnimation;
class QQmlEngine;
class QQuickItem;
class Scheduler;
class Workspace;

// The floating panel on the desktop: a frameless, always-on-top tool window with an alpha
// surface, the glass of window mode, and the popup's root view inside. Fades animate the content's
// opacity (a window's own opacity needs a compositor). Keys, wheel and pinch go to the
// coordinator at window level before any item sees them; what it leaves goes on to the items.
class PanelWindow final : public QQuickWindow, public PanelSurface {
    Q_OBJECT
public:
    // Makes the root view as a child of `parent`, with the engine the window owns.
    using RootViewFactory = std::function<QQuickItem*(QQmlEngine& engine, QQuickItem* parent)>;

    // `engine` has the popup's views installed (installPopupViews).
    PanelWindow(PopupPanelController& controller, Workspace& workspace, Scheduler& scheduler,
                QQmlEngine& engine, const RootViewFactory& makeRootView);
    ~PanelWindow() override;

    [[nodiscard]] QQuickItem* rootView() const { return m_rootView; }
    [[nodiscard]] QQuickItem* content() const { return m_content; }

    // Not while it is drawn hidden.
    [[nodiscard]] bool isVisible() const override {
        return QQuickWindow::isVisible() && !m_hiddenRender;
    }
    [[nodiscard]] QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    [[nodiscard]] std::optional<QRectF> screenAreaUnderPointer() const override;
    void setGlass(std::optional<double> cornerRadius) override;
    [[nodiscard]] double contentOpacity() const override;
    void setContentOpacity(double opacity) override;
    void fadeContent(double opacity, std::chrono::milliseconds duration, Curve curve,
                     std::function<void()> finished) override;
    void orderFront() override;
    void orderOut() override;
    void focusContent() override;
    [[nodiscard]] bool applicationHasFocusWindow() const override;
    void renderHidden(std::function<void()> finished) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    // True when the coordinator used the key.
    bool routeKey(QKeyEvent* event);
    void activeChanged();
    void hiddenFrameDrawn();
    void endHiddenRender();

    PopupPanelController& m_controller;
    PopupCoordinator& m_coordinator;
    Workspace& m_workspace;
    KeyTranslator m_keys;
    WheelPhases m_wheel;
    PanelGlass m_glass;
    QQuickItem* m_content = nullptr;
    QQuickItem* m_rootView = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    // A frame synchronised but not yet on the screen; the render thread writes it.
    std::mutex m_frameMutex;
    std::condition_variable m_frameShown;
    bool m_frameInFlight = false;
    // While drawn hidden: the frame and opacity the panel takes afterwards (what the controller
    // sets meanwhile), the frames drawn so far and what runs after.
    struct HiddenRender {
        QRect frame;
        double opacity = 1;
        int framesDrawn = 0;
        QMetaObject::Connection swapped;
        std::function<void()> finished;
    };
    std::optional<HiddenRender> m_hiddenRender;
};
