#pragma once

#include "base/KeyCombo.h"
#include "shell/MainMenu.h"

#include <QObject>
#include <qcoro/qcorotask.h>

class ActivationPolicy;
class ApplicationHost;
class HotkeyRegistrar;
class MainMenuShortcuts;
class PanelController;
class PreferencesPresenter;
class Scheduler;
class SettingsStore;
class StatusItemController;
class SummonGestureSource;

// The pieces the launch sequence starts and the menus reach.
struct LaunchParts {
    ApplicationHost& application;
    ActivationPolicy& activation;
    Scheduler& scheduler;
    const SettingsStore& settings;
    StatusItemController& statusItem;
    PanelController& panel;
    HotkeyRegistrar& hotkey;
    SummonGestureSource& gestures;
    PreferencesPresenter& preferences;
};

// The application delegate: the launch sequence, the main menu's actions, reopen requests and the
// summon action shared by the hotkey and the gesture.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds warmUpDelay{1500};

    explicit AppDelegate(LaunchParts parts, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();

    void showAbout();
    void showPreferences();
    // Returns false: the request is always handled here.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Reopen with the application's own knowledge of its visible windows.
    void handleReopenRequest();

    // The summon action: toggles the panel on the next turn of the event loop.
    void summon();

    void performMenuAction(MenuAction action);

private:
    void installMainMenu();

    LaunchParts m_parts;
    MainMenuShortcuts* m_shortcuts = nullptr;
};
