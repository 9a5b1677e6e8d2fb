/*
 * Owns the settings window's QML engine and view, which are built lazily on the first show. show
 * hides the panel and switches the application to a regular one. It then builds the view if
 * needed, lets the controller refresh, shows and activates the view, and checks later that the
 * view really took the focus. When the view turns invisible, windowClosed returns the application
 * to accessory on a later turn and refocuses the panel.
 */
#include "preferences/PreferencesWindow.h"

#include "base/Scheduler.h"
#include "platform/ActivationPolicy.h"
#include "platform/Workspace.h"
#include "preferences/PreferencesController.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

const QString PreferencesWindow::title = QStringLiteral("Murrelow Settings");

// Written by the build from the module's type registrations.
void qml_register_types_Murrelow_Preferences();

namespace {

// When the window manager refuses to hand the focus to a window raised from the tray, ask it the
// way a pager does after this long.
constexpr Milliseconds focusCheckDelay{100};

void registerQmlTypes() {
    // The static local runs the registration once, however many times build is reached.
    static const bool registered = [] {
        qml_register_types_Murrelow_Preferences();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

PreferencesWindow::PreferencesWindow(PreferencesController& controller,
                                     ActivationPolicy& activation, Workspace& workspace,
                                     Scheduler& scheduler, Panel panel, QObject* parent)
    : QObject(parent), m_controller(controller), m_activation(activation), m_workspace(workspace),
      m_scheduler(scheduler), m_panel(std::move(panel)) {}

PreferencesWindow::~PreferencesWindow() {
    m_view.reset(); // before the engine it runs on
}

QQuickWindow* PreferencesWindow::window() const {
    return m_view.get();
}

void PreferencesWindow::show() {
    if (m_panel.hide)
        m_panel.hide();
    m_activation.setPolicy(ActivationPolicy::Policy::regular);
    if (!m_view)
        build();
    // The controller refreshes before the view shows, so the first frame shows current values.
    m_controller.viewAppeared();
    m_view->show();
    m_activation.activateIgnoringOtherApps();
    bringToFront();
}

void PreferencesWindow::build() {
    registerQmlTypes();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view = std::make_unique<QQuickView>(m_engine.get(), nullptr);
    m_view->setTitle(title);
    m_view->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The controller is set as an initial property, so it is already bound when the QML root is
    // created.
    m_view->setInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(&m_controller)}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Murrelow/Preferences/PreferencesView.qml")));
    QQuickItem* root = m_view->rootObject();
    // A view that fails to load ends the program, naming its first error.
    if (!root)
        qFatal("The settings window's view does not load: %s",
               qPrintable(m_view->errors().value(0).toString()));
    // The view's own size, which the window keeps.
    const QSize size(qRound(root->implicitWidth()), qRound(root->implicitHeight()));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Equal minimum and maximum sizes keep the window from being resized.
    m_view->setMinimumSize(size);
    m_view->setMaximumSize(size);
    m_view->resize(size);
    // Centres the window in the screen's available area. For example, a 600-wide, 400-high view
    // starts 300 left of and 200 above that area's centre.
    if (const QScreen* screen = m_view->screen())
        m_view->setPosition(screen->availableGeometry().center() -
                            QPoint(size.width() / 2, size.height() / 2));
    connect(m_view.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            windowClosed();
    });
}

void PreferencesWindow::bringToFront() {
    m_view->raise();
    m_view->requestActivate();
    m_scheduler.after(focusCheckDelay, this, [this] {
        // The workspace is asked to activate the window by its native id only when the window is
        // shown but still inactive.
        if (m_view->isVisible() && !m_view->isActive())
            m_workspace.activate(ApplicationHandle{quint64(m_view->winId())});
    });
}

void PreferencesWindow::windowClosed() {
    // After the window has finished closing.
    m_scheduler.after(Milliseconds(0), this, [this] {
        m_activation.setPolicy(ActivationPolicy::Policy::accessory);
        if (m_panel.refocus)
            m_panel.refocus();
    });
}
