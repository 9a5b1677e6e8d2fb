#pragma once

#include <QRectF>
#include <chrono>
#include <functional>
#include <optional>

// The window that carries the popup, as the panel controller drives it. The Qt window implements
// it; the controller's tests use a recording one on virtual time.
class PanelSurface {
public:
    enum class Curve { standard, easeIn };

    virtual ~PanelSurface() = default;

    [[nodiscard]] virtual bool isVisible() const = 0;
    [[nodiscard]] virtual QRectF frame() const = 0;
    // Moves and resizes the panel and redraws it at once.
    virtual void setFrame(const QRectF& frame) = 0;
    // The available area of the screen under the pointer, else the primary screen's; none when
    // there is no screen at all.
    [[nodiscard]] virtual std::optional<QRectF> screenAreaUnderPointer() const = 0;
    // Window mode: the glass behind the cards with this corner radius; none: nothing behind them.
    virtual void setGlass(std::optional<double> cornerRadius) = 0;

    [[nodiscard]] virtual double contentOpacity() const = 0;
    // Sets the opacity at once, ending a running fade.
    virtual void setContentOpacity(double opacity) = 0;
    // Fades to `opacity`, replacing a running fade; `finished` runs only when this fade completes.
    virtual void fadeContent(double opacity, std::chrono::milliseconds duration, Curve curve,
                             std::function<void()> finished) = 0;

    // Shows the panel above the others and asks for the keyboard focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Gives the popup's content the keyboard focus inside the panel.
    virtual void focusContent() = 0;
    // Whether any window of this application has the keyboard focus.
    [[nodiscard]] virtual bool applicationHasFocusWindow() const = 0;
    // Draws the hidden panel once where nobody sees it, so that its first show finds everything
    // it draws ready; `finished` runs once it is hidden again. Showing it meanwhile ends this.
    virtual void renderHidden(std::function<void()> finished) = 0;
};
