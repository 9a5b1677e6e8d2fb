/*
 * Drives the launch in a fixed order: activation policy, appearance, the main-menu shortcut
 * filter, panel, status item, then the hotkey and the gestures, whose handlers both go to summon.
 * The warm-up starts warmUpDelay later as a detached task nobody awaits. Menu actions, About,
 * Preferences and reopen requests are routed to the launch parts held in m_parts. The shortcut
 * filter is installed on the application at most once and removed again in the destructor.
 */
#include "shell/AppDelegate.h"

#include "base/Detached.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "model/SettingsStore.h"
#include "platform/ActivationPolicy.h"
#include "shell/ApplicationHost.h"
#include "shell/HotkeyRegistrar.h"
#include "shell/MainMenuShortcuts.h"
#include "shell/PanelController.h"
#include "shell/PreferencesPresenter.h"
#include "shell/StatusItemController.h"
#include "shell/SummonGestureSource.h"

#include <QCoreApplication>
#include <QPointer>

AppDelegate::AppDelegate(LaunchParts parts, QObject* parent) : QObject(parent), m_parts(parts) {}

AppDelegate::~AppDelegate() {
    // The filter is a child of this object and goes away with it, so it is taken off the
    // application first while the application still exists.
    if (m_shortcuts && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_shortcuts);
}

void AppDelegate::applicationDidFinishLaunching() {
    m_parts.activation.setPolicy(ActivationPolicy::Policy::accessory);
    m_parts.application.applyAppearance();
    installMainMenu();
    m_parts.panel.ensurePanel();
    m_parts.statusItem.setup();
    // The press handler is set before registering, so a press right after registration already
    // reaches summon.
    m_parts.hotkey.setOnPressed([this] { summon(); });
    const KeyCombo hotkey = m_parts.settings.hotkey();
    m_parts.hotkey.registerHotkey(hotkey);
    // Nobody reads the message before the settings open: without this line the program just
    // lacks its shortcut.
    if (const std::optional<QString> error = m_parts.hotkey.lastError())
        qCWarning(lcShell, "Couldn't register the global shortcut %s: %s",
                  qUtf8Printable(hotkey.displayString()), qUtf8Printable(*error));
    m_parts.gestures.setOnSummon([this] { summon(); });
    m_parts.gestures.start();
    // The warm-up runs 1500 ms after launch and is started detached, so its failure or length
    // never holds up the launch sequence.
    m_parts.scheduler.after(warmUpDelay, this, [this] {
        startDetached(this, QStringLiteral("Launch warm-up"),
                      [this] { return m_parts.application.warmUp(); });
    });
}

void AppDelegate::installMainMenu() {
    // Guards against installing a second app-wide filter on a repeated call.
    if (m_shortcuts)
        return;
    m_shortcuts =
        new MainMenuShortcuts([this](MenuAction action) { performMenuAction(action); }, this);
    QCoreApplication::instance()->installEventFilter(m_shortcuts);
}

void AppDelegate::performMenuAction(MenuAction action) {
    switch (action) {
    case MenuAction::showAbout:
        showAbout();
        break;
    case MenuAction::showPreferences:
        showPreferences();
        break;
    case MenuAction::terminate:
        m_parts.application.terminate();
        break;
    // Any other action is left alone here.
    default:
        break; // the Edit entries belong to the focused text field
    }
}

void AppDelegate::showAbout() {
    m_parts.activation.activateIgnoringOtherApps();
    m_parts.application.showAboutPanel();
}

void AppDelegate::showPreferences() {
    m_parts.activation.activateIgnoringOtherApps();
    m_parts.preferences.show();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    // With no visible window the reopen opens the preferences; with windows showing it does
    // nothing.
    if (!hasVisibleWindows)
        m_parts.preferences.show();
    return false;
}

void AppDelegate::handleReopenRequest() {
    applicationShouldHandleReopen(m_parts.application.hasVisibleWindows());
}

void AppDelegate::summon() {
    // Callers are mid-event (a key grab, a touch frame): the toggle waits for the next turn.
    QMetaObject::invokeMethod(
        this, [this] { togglePanel(m_parts.panel); }, Qt::QueuedConnection);
}
