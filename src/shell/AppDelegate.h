#pragma once

#include "base/KeyCombo.h"
#include "shell/MainMenu.h"

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

class ActivationPolicy;
class HotkeyRegistrar;
class MainMenuShortcuts;
class PanelController;
class PreferencesPresenter;
class Scheduler;
class StatusItemController;
class SummonGestureSource;

// What the launch sequence works with. The pointers are pieces that may be absent from a build
// in progress; the launch skips a missing piece and keeps its order.
struct LaunchCollaborators {
    ActivationPolicy& activation;
    Scheduler& scheduler;
    StatusItemController& statusItem;
    std::function<KeyCombo()> hotkeySetting{};
    std::function<void()> applyAppearance{};
    std::function<void()> showAboutPanel{};
    std::function<void()> terminate{};
    std::function<bool()> hasVisibleWindows{};
    std::function<QCoro::Task<>()> warmUp{};
    PanelController* panel = nullptr;
    HotkeyRegistrar* hotkey = nullptr;
    SummonGestureSource* gestures = nullptr;
    PreferencesPresenter* preferences = nullptr;
};

// The application delegate: the launch sequence, the main menu's actions, reopen requests and the
// summon action shared by the hotkey and the gesture.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds warmUpDelay{1500};

    explicit AppDelegate(LaunchCollaborators collaborators, QObject* parent = nullptr);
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

    LaunchCollaborators m_c;
    MainMenuShortcuts* m_shortcuts = nullptr;
};
