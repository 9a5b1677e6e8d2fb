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

// The content: the glass of window mode behind the root view. Qt cannot sample what lies behind
// the window, so the glass is a faint translucent plate with a thin light inner stroke.
const char contentQml[] = R"(
import QtQuick
Item {
    property bool glassShown: false
    property real glassRadius: 0
    Rectangle {
        objectName: "glass"
        anchors.fill: parent
        visible: parent.glassShown
        radius: parent.glassRadius
        antialiasing: true
        color: "#661e1f24"
        border.width: 1
        border.color: "#33ffffff"
    }
}
)";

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

    QQmlComponent component(&engine);
    component.setData(contentQml, QUrl(QStringLiteral("qrc:/murrelow/panel/PanelContent.qml")));
    m_content = qobject_cast<QQuickItem*>(component.create());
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
    // The panel grows for the tracklist about its middle: until the new size is drawn, the last
    // picture stays where it was.
    create();
    X11WindowContent::keepCentredOnResize(*this);
}

PanelWindow::~PanelWindow() {
    // Closing the window below must not call back into the part already gone.
    disconnect(this, &QWindow::activeChanged, this, nullptr);
    delete m_rootView;
    delete m_content;
}

QRectF PanelWindow::frame() const {
    return QRectF(geometry());
}

void PanelWindow::setFrame(const QRectF& frame) {
    setGeometry(
        QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())));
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
    m_content->setProperty("glassShown", cornerRadius.has_value());
    if (cornerRadius)
        m_content->setProperty("glassRadius", *cornerRadius);
}

double PanelWindow::contentOpacity() const {
    return m_content->opacity();
}

void PanelWindow::setContentOpacity(double opacity) {
    if (m_fade)
        m_fade->stop();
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
    show();
    raise();
    requestActivate();
    // Window managers that refuse a plain request honour the pager's.
    m_workspace.activate(ApplicationHandle{quint64(winId())});
}

void PanelWindow::orderOut() {
    hide();
}

void PanelWindow::focusContent() {
    QQuickItem* target = m_rootView ? m_rootView : m_content;
    target->forceActiveFocus(Qt::ActiveWindowFocusReason);
}

bool PanelWindow::applicationHasFocusWindow() const {
    return QGuiApplication::focusWindow() != nullptr;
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
