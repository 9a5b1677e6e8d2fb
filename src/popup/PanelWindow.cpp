#include "popup/PanelWindow.h"

#include "platform/Workspace.h"
#include "platform/X11WindowContent.h"
#include "popup/PopupCoordinator.h"
#include "popup/PopupPanelController.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QWheelEvent>

namespace {

// The content with the glass of window mode, from the popup's QML module (Qt 6.4 loads a module's
// file by its resource URL).
const char contentUrl[] = "qrc:/qt/qml/Murrelow/Popup/PanelContent.qml";

QEasingCurve easingOf(PanelSurface::Curve curve) {
    // The platform's standard and ease-in timing functions as cubic Béziers.
    QEasingCurve easing(QEasingCurve::BezierSpline);
    if (curve == PanelSurface::Curve::easeIn)
        easing.addCubicBezierSegment({0.42, 0}, {1, 1}, {1, 1});
    else
        easing.addCubicBezierSegment({0.25, 0.1}, {0.25, 1}, {1, 1});
    return easing;
}

} // namespace

PanelWindow::PanelWindow(PopupPanelController& controller, Workspace& workspace,
                         Scheduler& scheduler, QQmlEngine& engine,
                         const RootViewFactory& makeRootView)
    : m_controller(controller), m_coordinator(controller.coordinator()), m_workspace(workspace),
      m_wheel(scheduler, [this](const ScrollInput& end) { m_coordinator.scrollWheel(end); }) {
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
             Qt::NoDropShadowWindowHint);
    setTitle(QStringLiteral("Murrelow"));
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    surface.setSamples(4); // smooth edges on the turned cards
    setFormat(surface);
    setColor(Qt::transparent);

    QQmlComponent component(&engine, QUrl(QString::fromLatin1(contentUrl)));
    m_content = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("glass"), QVariant::fromValue(&m_glass)},
         {QStringLiteral("samples"), surface.samples()}}));
    if (!m_content)
        qFatal("The panel's content does not load: %s", qPrintable(component.errorString()));
    m_content->setParent(this);
    m_content->setParentItem(contentItem());
    m_content->setSize(contentItem()->size());
    connect(contentItem(), &QQuickItem::widthChanged, m_content,
            [this] { m_content->setWidth(contentItem()->width()); });
    connect(contentItem(), &QQuickItem::heightChanged, m_content,
            [this] { m_content->setHeight(contentItem()->height()); });
    if (makeRootView)
        m_rootView = makeRootView(engine, m_content);

    connect(this, &QWindow::activeChanged, this, &PanelWindow::activeChanged);
    connect(
        this, &QQuickWindow::afterSynchronizing, this,
        [this] {
            const std::lock_guard lock(m_frameMutex);
            m_frameInFlight = true;
        },
        Qt::DirectConnection);
    connect(
        this, &QQuickWindow::frameSwapped, this,
        [this] {
            {
                const std::lock_guard lock(m_frameMutex);
                m_frameInFlight = false;
            }
            m_frameShown.notify_all();
        },
        Qt::DirectConnection);
    // The panel grows for the tracklist about its middle: until the new size is drawn, the last
    // picture stays where it was.
    create();
    X11WindowContent::keepCentredOnResize(*this);
}

PanelWindow::~PanelWindow() {
    // Closing the window below, and the scene graph's last frame as it goes, must not call back
    // into the part already gone.
    disconnect(this, &QWindow::activeChanged, this, nullptr);
    disconnect(this, &QQuickWindow::afterSynchronizing, this, nullptr);
    disconnect(this, &QQuickWindow::frameSwapped, this, nullptr);
    delete m_rootView;
    delete m_content;
}

QRectF PanelWindow::frame() const {
    return QRectF(m_hiddenRender ? m_hiddenRender->frame : geometry());
}

void PanelWindow::setFrame(const QRectF& frame) {
    const QRect rounded(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()),
                        qRound(frame.height()));
    if (m_hiddenRender) {
        m_hiddenRender->frame = rounded;
        return;
    }
    const bool resizedOnScreen = rounded.size() != geometry().size() && QQuickWindow::isVisible();
    if (resizedOnScreen) {
        // A frame of the old size that reached the screen after the resize would stand at the
        // new window's top left: the one being drawn is let through first (a frame's time at
        // most). Then the views take the new size before the window does, so the next frame
        // has the new layout.
        std::unique_lock lock(m_frameMutex);
        m_frameShown.wait_for(lock, std::chrono::milliseconds(100),
                              [this] { return !m_frameInFlight; });
    }
    contentItem()->setSize(rounded.size());
    setGeometry(rounded);
    // Nor may a frame of the new size be drawn before a window manager has resized the window:
    // it would be cut to the old one. A window manager takes a few milliseconds; a starved one
    // may take more than 0.1 s.
    if (resizedOnScreen)
        X11WindowContent::waitForSize(*this, rounded.size(), std::chrono::milliseconds(250));
}

std::optional<QRectF> PanelWindow::screenAreaUnderPointer() const {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QRectF(screen->availableGeometry());
}

void PanelWindow::setGlass(std::optional<double> cornerRadius) {
    m_glass.set(cornerRadius);
}

double PanelWindow::contentOpacity() const {
    return m_hiddenRender ? m_hiddenRender->opacity : m_content->opacity();
}

void PanelWindow::setContentOpacity(double opacity) {
    if (m_fade)
        m_fade->stop();
    if (m_hiddenRender)
        m_hiddenRender->opacity = opacity;
    else
        m_content->setOpacity(opacity);
}

void PanelWindow::fadeContent(double opacity, std::chrono::milliseconds duration, Curve curve,
                              std::function<void()> finished) {
    if (m_fade)
        m_fade->stop();
    auto* fade = new QPropertyAnimation(m_content, "opacity", this);
    fade->setEndValue(opacity);
    fade->setDuration(int(duration.count()));
    fade->setEasingCurve(easingOf(curve));
    connect(fade, &QAbstractAnimation::finished, this, [finished = std::move(finished)] {
        if (finished)
            finished();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PanelWindow::orderFront() {
    endHiddenRender();
    show();
    raise();
    requestActivate();
    // Window managers that refuse a plain request honour the pager's.
    m_workspace.activate(ApplicationHandle{quint64(winId())});
}

void PanelWindow::orderOut() {
    endHiddenRender();
    hide();
}

void PanelWindow::focusContent() {
    QQuickItem* target = m_rootView ? m_rootView : m_content;
    target->forceActiveFocus(Qt::ActiveWindowFocusReason);
}

bool PanelWindow::applicationHasFocusWindow() const {
    return QGuiApplication::focusWindow() != nullptr;
}

void PanelWindow::renderHidden(std::function<void()> finished) {
    if (isVisible() || m_hiddenRender) {
        if (finished)
            finished();
        return;
    }
    if (m_fade)
        m_fade->stop();
    m_hiddenRender = HiddenRender{geometry(), m_content->opacity(), 0, {}, std::move(finished)};
    // Beyond the screens, and cut to one pixel where the panel is transparent, in case a window
    // manager brings it back; shown without taking the focus.
    const QRect desktop = screen() ? screen()->virtualGeometry() : QRect();
    setMask(QRegion(0, 0, 1, 1));
    setPosition(desktop.right() + 100, desktop.bottom() + 100);
    setProperty("_q_showWithoutActivating", true);
    // The first frame draws what only a fade and the tracklist draw.
    if (m_rootView)
        m_rootView->setProperty("preparing", true);
    m_content->setOpacity(0.99);
    m_hiddenRender->swapped = connect(this, &QQuickWindow::frameSwapped, this,
                                      &PanelWindow::hiddenFrameDrawn, Qt::QueuedConnection);
    show();
}

void PanelWindow::hiddenFrameDrawn() {
    if (!m_hiddenRender)
        return;
    // A second frame as a show draws it; a third makes the fade's layer, which the content keeps
    // while hidden for the first show's fade; then away again.
    switch (++m_hiddenRender->framesDrawn) {
    case 1:
        if (m_rootView)
            m_rootView->setProperty("preparing", false);
        m_content->setOpacity(1);
        update();
        break;
    case 2:
        m_content->setOpacity(0.99);
        update();
        break;
    default:
        endHiddenRender();
    }
}

void PanelWindow::endHiddenRender() {
    if (!m_hiddenRender)
        return;
    HiddenRender done = std::move(*m_hiddenRender);
    m_hiddenRender.reset();
    disconnect(done.swapped);
    hide();
    setMask(QRegion());
    setProperty("_q_showWithoutActivating", QVariant());
    if (m_rootView)
        m_rootView->setProperty("preparing", false);
    m_content->setOpacity(done.opacity);
    setGeometry(done.frame);
    if (done.finished)
        done.finished();
}

void PanelWindow::activeChanged() {
    if (isActive()) {
        m_controller.panelBecameKey();
    } else {
        m_keys.reset();
        m_controller.panelResignedKey();
    }
}

bool PanelWindow::routeKey(QKeyEvent* event) {
    const std::optional<KeyEvent> key = m_keys.translate(*event);
    if (!key)
        return false;
    if (key->type == KeyEvent::Type::flagsChanged) {
        m_coordinator.flagsChanged(*key);
        return false; // the items still see modifier keys
    }
    return m_coordinator.keyDown(*key);
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    if (routeKey(event))
        event->accept();
    else
        QQuickWindow::keyPressEvent(event);
}

void PanelWindow::keyReleaseEvent(QKeyEvent* event) {
    routeKey(event);
    QQuickWindow::keyReleaseEvent(event);
}

void PanelWindow::wheelEvent(QWheelEvent* event) {
    const bool precise =
        !event->pixelDelta().isNull() ||
        (event->device() && event->device()->type() == QInputDevice::DeviceType::TouchPad);
    // Wheel steps count in notches (120 eighths of a degree); a touchpad without pixel deltas
    // reports the same units, taken as points at 15 a notch.
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                          : precise                     ? QPointF(event->angleDelta()) / 8.0
                                                        : QPointF(event->angleDelta()) / 120.0;
    const ScrollInput input = m_wheel.phased(precise, event->phase(), delta.x(), delta.y());
    if (m_coordinator.scrollWheel(input))
        event->accept();
    else
        QQuickWindow::wheelEvent(event);
}

bool PanelWindow::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_coordinator.handleMagnify(ScrollPhase::began, 0);
            return true;
        case Qt::ZoomNativeGesture:
            m_coordinator.handleMagnify(ScrollPhase::changed, gesture->value());
            return true;
        case Qt::EndNativeGesture:
            m_coordinator.handleMagnify(ScrollPhase::ended, 0);
            return true;
        default:
            break;
        }
    }
    return QQuickWindow::event(event);
}
