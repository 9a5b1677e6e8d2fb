#include "shell/AppDelegate.h"

#include "base/Detached.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/ActivationPolicy.h"
#include "shell/HotkeyRegistrar.h"
#include "shell/MainMenuShortcuts.h"
#include "shell/PanelController.h"
#include "shell/PreferencesPresenter.h"
#include "shell/StatusItemController.h"
#include "shell/SummonGestureSource.h"

#include <QCoreApplication>
#include <QPointer>

AppDelegate::AppDelegate(LaunchCollaborators collaborators, QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)) {}

AppDelegate::~AppDelegate() {
    if (m_shortcuts && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_shortcuts);
}

void AppDelegate::applicationDidFinishLaunching() {
    m_c.activation.setPolicy(ActivationPolicy::Policy::accessory);
    m_c.applyAppearance();
    installMainMenu();
    if (m_c.panel)
        m_c.panel->ensurePanel();
    m_c.statusItem.setup();
    if (m_c.hotkey) {
        m_c.hotkey->setOnPressed([this] { summon(); });
        const KeyCombo hotkey = m_c.hotkeySetting();
        m_c.hotkey->registerHotkey(hotkey);
        // Nobody reads the message before the settings open: without this line the program
        // just lacks its shortcut.
        if (const std::optional<QString> error = m_c.hotkey->lastError())
            qCWarning(lcShell, "Couldn't register the global shortcut %s: %s",
                      qUtf8Printable(hotkey.displayString()), qUtf8Printable(*error));
    }
    if (m_c.gestures) {
        m_c.gestures->setOnSummon([this] { summon(); });
        m_c.gestures->start();
    }
    m_c.scheduler.after(warmUpDelay, this, [this] {
        if (m_c.warmUp)
            startDetached(this, m_c.warmUp);
    });
}

void AppDelegate::installMainMenu() {
    if (m_shortcuts)
        return;
    m_shortcuts = new MainMenuShortcuts([this](MenuAction action) { performMenuAction(action); },
                                        this);
    QCoreApplication::instance()->installEventFilter(m_shortcuts);
}

void AppDelegate::performMenuAction(MenuAction action) {
    switch (action) {
    case MenuAction::showAbout: showAbout(); break;
    case MenuAction::showPreferences: showPreferences(); break;
    case MenuAction::terminate: m_c.terminate(); break;
    default: break; // the Edit entries belong to the focused text field
    }
}

void AppDelegate::showAbout() {
    m_c.activation.activateIgnoringOtherApps();
    m_c.showAboutPanel();
}

void AppDelegate::showPreferences() {
    m_c.activation.activateIgnoringOtherApps();
    if (m_c.preferences)
        m_c.preferences->show();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows && m_c.preferences)
        m_c.preferences->show();
    return false;
}

void AppDelegate::handleReopenRequest() { applicationShouldHandleReopen(m_c.hasVisibleWindows()); }

void AppDelegate::summon() {
    // Callers are mid-event (a key grab, a touch frame): the toggle waits for the next turn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_c.panel)
                togglePanel(*m_c.panel);
        },
        Qt::QueuedConnection);
}
