/*
 * Drives AppDelegate through launch, summon, reopen and menu paths with recording fakes that all
 * append to one shared Journal, so each test asserts the exact order of side effects as a list of
 * strings. FakeActivationPolicy reports into the same journal through onEvent, and so does the
 * tray item, so activation, tray and panel steps interleave in one record. Timed steps run on a
 * VirtualScheduler that moves only when a test calls advance. Work the delegate posts to the Qt
 * event loop runs only when flushQueued processes pending events.
 */
#include "shell/AppDelegate.h"
#include "base/VirtualScheduler.h"
#include "fakes/FakeActivationPolicy.h"
#include "fakes/FakeStatusItem.h"
#include "fakes/StatusItemParts.h"
#include "shell/ApplicationHost.h"
#include "shell/HotkeyRegistrar.h"
#include "shell/PanelController.h"
#include "shell/PreferencesPresenter.h"
#include "shell/StatusItemController.h"
#include "shell/SummonGestureSource.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Journal = std::vector<std::string>;

// Stands in for the panel. Tests set visible and fadingOut directly, and hide clears both, so a
// toggle after hide sees a fully closed panel.
struct RecordingPanel final : PanelController {
    explicit RecordingPanel(Journal& j) : journal(j) {}
    void ensurePanel() override { journal.push_back("panel:ensure"); }
    bool isFadingOut() const override { return fadingOut; }
    bool isPanelVisible() const override { return visible; }
    void show() override {
        journal.push_back("panel:show");
        visible = true;
    }
    void hide() override {
        journal.push_back("panel:hide");
        visible = false;
        fadingOut = false;
    }
    Journal& journal;
    bool visible = false;
    bool fadingOut = false;
};

// Keeps the pressed callback so a test can fire the hotkey by calling onPressed. The error field
// is what lastError reports after registration.
struct RecordingHotkey final : HotkeyRegistrar {
    explicit RecordingHotkey(Journal& j) : journal(j) {}
    void setOnPressed(std::function<void()> f) override {
        journal.push_back("hotkey:callback");
        onPressed = std::move(f);
    }
    void registerHotkey(KeyCombo combo) override {
        journal.push_back("hotkey:register");
        registered = combo;
    }
    std::optional<QString> lastError() const override { return error; }
    Journal& journal;
    std::optional<QString> error;
    std::function<void()> onPressed;
    KeyCombo registered;
};

// Keeps the summon callback so a test can trigger a gesture by calling onSummon directly.
struct RecordingGestures final : SummonGestureSource {
    explicit RecordingGestures(Journal& j) : journal(j) {}
    void setOnSummon(std::function<void()> f) override {
        journal.push_back("gesture:callback");
        onSummon = std::move(f);
    }
    void start() override { journal.push_back("gesture:start"); }
    Journal& journal;
    std::function<void()> onSummon;
};

struct RecordingApplication final : ApplicationHost {
    explicit RecordingApplication(Journal& j) : journal(j) {}
    void applyAppearance() override { journal.push_back("appearance:dark"); }
    void showAboutPanel() override { journal.push_back("about:show"); }
    void terminate() override { journal.push_back("terminate"); }
    bool hasVisibleWindows() const override { return windowsVisible; }
    // Journals and completes at once, so the warm-up shows up as one entry when the scheduler
    // reaches its delay.
    QCoro::Task<> warmUp() override {
        journal.push_back("warmUp:start");
        co_return;
    }
    Journal& journal;
    bool windowsVisible = false;
};

struct RecordingPreferences final : PreferencesPresenter {
    explicit RecordingPreferences(Journal& j) : journal(j) {}
    void show() override { journal.push_back("preferences:show"); }
    Journal& journal;
};

// The tray item reports its setup into the same journal.
struct JournalingStatusItem final : StatusItem {
    explicit JournalingStatusItem(Journal& j) : journal(j) {}
    bool isAvailable() const override { return true; }
    void show() override { journal.push_back("statusItem:show"); }
    bool isShown() const override { return false; }
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString&) override {}
    void setMenu(QMenu*) override {}
    Journal& journal;
};

class LaunchTest : public ::testing::Test {
protected:
    // Members are built in declaration order. journal exists before the fakes bind to it, and
    // trayItem and trayParts exist before statusItem is built from
    // trayParts.collaborators(&trayItem). Reordering the fields would hand out references to
    // objects not yet constructed.
    LaunchTest()
        : application(journal), panel(journal), hotkey(journal), gestures(journal),
          preferences(journal), trayItem(journal), statusItem(trayParts.collaborators(&trayItem)) {
        // Routes activation policy events, such as the accessory policy and activate, into the
        // journal next to the other steps.
        activation.onEvent = [this](const char* e) { journal.push_back(e); };
    }

    // Each call builds a new delegate over the same fakes. A test or loop case can start a fresh
    // launch while the fakes and the journal keep their state.
    std::unique_ptr<AppDelegate> makeDelegate() {
        return std::make_unique<AppDelegate>(LaunchParts{application, activation, scheduler,
                                                         trayParts.settings, statusItem, panel,
                                                         hotkey, gestures, preferences});
    }

    // Runs the work the delegate posted to the Qt event loop. Tests use it to separate what
    // happens during a callback from what happens on the next turn.
    void flushQueued() { QCoreApplication::processEvents(); }

    Journal journal;
    VirtualScheduler scheduler;
    RecordingApplication application;
    FakeActivationPolicy activation;
    RecordingPanel panel;
    RecordingHotkey hotkey;
    RecordingGestures gestures;
    RecordingPreferences preferences;
    JournalingStatusItem trayItem;
    StatusItemParts trayParts;
    StatusItemController statusItem;
};

TEST_F(LaunchTest, RunsTheLaunchStepsInOrderAndTheWarmUpAfterOneAndAHalfSeconds) {
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    // Launch order is the activation policy, then appearance, panel creation and the tray item.
    // The hotkey and the gesture source each get their callback before they register or start.
    EXPECT_EQ(journal,
              (Journal{"policy:accessory", "appearance:dark", "panel:ensure", "statusItem:show",
                       "hotkey:callback", "hotkey:register", "gesture:callback", "gesture:start"}));
    // The same key code and modifier pair that the hotkey manager test registers for its
    // optionCommandJ combo.
    EXPECT_EQ(hotkey.registered, (KeyCombo{38, 2304}));

    journal.clear();
    // The warm-up is scheduled 1500 ms after launch. At 1499 ms nothing has run, and one more
    // millisecond triggers it.
    scheduler.advance(1499ms);
    EXPECT_TRUE(journal.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(journal, (Journal{"warmUp:start"}));
}

TEST_F(LaunchTest, AShortcutThatCannotBeRegisteredIsNamedInOneLogLine) {
    const struct {
        std::optional<QString> error;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("That shortcut couldn’t be registered. It may already be taken."),
         {"[Murrelow] Couldn't register the global shortcut ⌥⌘J: That shortcut couldn’t be "
          "registered. It may already be taken."}},
        {std::nullopt, {}},
    };
    // Each case launches a fresh delegate under its own LogCapture. With no registration error,
    // nothing is logged under shortcut.
    for (const auto& c : cases) {
        hotkey.error = c.error;
        LogCapture log;
        auto delegate = makeDelegate();
        delegate->applicationDidFinishLaunching();
        EXPECT_EQ(log.lines("shortcut"), c.lines);
    }
}

TEST_F(LaunchTest, TheWarmUpStartsEvenWhenThePanelWasSummonedFirst) {
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    // A press before the warm-up delay shows the panel once the queued toggle runs, and the
    // warm-up still fires afterwards.
    hotkey.onPressed();
    flushQueued();
    EXPECT_TRUE(panel.visible);
    scheduler.advance(1500ms);
    EXPECT_EQ(journal.back(), "warmUp:start");
}

TEST_F(LaunchTest, SummonTogglesOnTheNextTurnOfTheLoop) {
    struct Case {
        bool visible, fadingOut;
        const char* expected;
    };
    // The panel is shown only when it is neither visible nor fading out. Every other combination
    // hides it, so a summon during a fade-out never brings the panel back.
    const Case cases[] = {
        {false, false, "panel:show"},
        {true, false, "panel:hide"},
        {true, true, "panel:hide"}, // during the fade-out: hide at once, never back
        {false, true, "panel:hide"},
    };
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    for (const Case& c : cases) {
        panel.visible = c.visible;
        panel.fadingOut = c.fadingOut;
        journal.clear();
        // onSummon only queues the toggle. Both ensurePanel and the show or hide appear after
        // flushQueued.
        gestures.onSummon();
        EXPECT_TRUE(journal.empty()) << "the toggle must wait for the next turn";
        flushQueued();
        EXPECT_EQ(journal, (Journal{"panel:ensure", c.expected}))
            << "visible " << c.visible << " fading " << c.fadingOut;
    }
}

TEST_F(LaunchTest, ReopenOpensTheSettingsOnlyWithoutVisibleWindows) {
    auto delegate = makeDelegate();
    // The flag passed in decides here. With true, nothing is shown even though the host reports no
    // visible windows, and both calls answer false.
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(journal, (Journal{"preferences:show"}));

    journal.clear();
    application.windowsVisible = true;
    // handleReopenRequest asks the application host instead, and with windowsVisible set it shows
    // nothing.
    delegate->handleReopenRequest();
    EXPECT_TRUE(journal.empty());
}

TEST_F(LaunchTest, MenuActionsActivateFirst) {
    auto delegate = makeDelegate();
    // About and preferences each activate the app first, while terminate runs without an activate
    // entry.
    delegate->performMenuAction(MenuAction::showAbout);
    delegate->performMenuAction(MenuAction::showPreferences);
    delegate->performMenuAction(MenuAction::terminate);
    EXPECT_EQ(journal,
              (Journal{"activate", "about:show", "activate", "preferences:show", "terminate"}));
}

TEST_F(LaunchTest, ApplicationShortcutsReachTheMenuActions) {
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    journal.clear();
    // After launch, key presses sent to an unrelated window still reach the delegate. Control plus
    // comma opens the settings and Control plus Q terminates. Control plus C has no menu action
    // and leaves no entry.
    QWindow window;
    QKeyEvent settings(QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
    QCoreApplication::sendEvent(&window, &settings);
    QKeyEvent quit(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    QCoreApplication::sendEvent(&window, &quit);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(&window, &copy);
    EXPECT_EQ(journal, (Journal{"activate", "preferences:show", "terminate"}));
}

} // namespace
