/*
 * Exercises the settings window on a real X server, over fake services, an in-memory secret store,
 * a recording workspace and a fake panel. The fixture itself implements the panel upkeep, hotkey
 * registration, login item and Spotify login interfaces. It records panel calls and registered
 * hotkeys, and passes itself to the controller for those roles. Tests open the window and find QML
 * items by object name or visible text in a depth-first walk of the scene. They click at an item's
 * centre after the next frame, then check texts, settings, recorded calls and screenshot pixels.
 * Keys go through xdotool and handleQueuedXEvents, so they arrive as real X key events.
 */
#include "preferences/PreferencesWindow.h"
#include "base/QtScheduler.h"
#include "fakes/FakeActivationPolicy.h"
#include "fakes/FakeServiceSet.h"
#include "fakes/InMemorySecretStore.h"
#include "fakes/RecordingWorkspace.h"
#include "platform/NetworkHttpClient.h"
#include "preferences/CacheFiles.h"
#include "preferences/PreferencesController.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "shell/DarkAppearance.h"
#include "shell/HotkeyRegistrar.h"
#include "shell/MainMenuShortcuts.h"
#include "support/FrameWait.h"
#include "support/XEventBarrier.h"

#include <QDir>
#include <QProcess>
#include <QPromise>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reports a fixed size and clears nothing, so the General page shows a known cache size without
// touching the disk.
class NoCacheFiles final : public CacheFiles {
public:
    QFuture<qint64> measure() override {
        // The promise is started, given its one result and finished before its future is returned,
        // so the future is already complete when the controller receives it.
        QPromise<qint64> promise;
        promise.start();
        promise.addResult(bytes);
        promise.finish();
        return promise.future();
    }
    void clearSnapshots() override {}
    void clearArtwork() override {}
    // The test below expects the General page to show 1536 bytes as "Cache: 2 KB".
    qint64 bytes = 1536;
};

// Every item under `item`, depth first.
void collect(QQuickItem* item, QList<QQuickItem*>& out) {
    // Each item is added before its children, so any search over the list meets a parent before
    // its descendants.
    out.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

// The settings window over fake services, a recording workspace and a fake panel, on a real X
// server.
class PreferencesWindowTest : public ::testing::Test,
                              public FakeServiceSet,
                              private PopupUpkeep,
                              private HotkeyRegistrar,
                              private LoginItemAccess,
                              private SpotifyLoginSource {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { applyDarkAppearance(); }

    PreferencesWindowTest() {
        // The four *this arguments hand the fixture to the controller in the roles it inherits
        // privately.
        controller = std::make_unique<PreferencesController>(PreferencesCollaborators{
            settings, services, scheduler, cacheFiles, *this, *this, *this, *this});
        window = std::make_unique<PreferencesWindow>(
            *controller, activation, workspace, scheduler,
            PreferencesWindow::Panel{[this] { panelCalls.append("hide"); },
                                     [this] { panelCalls.append("refocus"); }});
    }

    MusicServiceLogin& spotifyLogin() override {
        // The auth is built on the first request and reused afterwards, so each call returns the
        // same object. It lives on the fixture's http client, secrets, defaults, workspace and
        // scheduler.
        if (!auth)
            auth = std::make_unique<SpotifyInternalAuth>(http, secrets, defaults, workspace,
                                                         scheduler, SpotifyConfiguration());
        return *auth;
    }
    void relayoutPanel() override { panelCalls.append("relayout"); }
    void resetForReload() override { panelCalls.append("resetForReload"); }
    void clearArtworkStore() override {}
    void setOnPressed(std::function<void()>) override {}
    void registerHotkey(KeyCombo combo) override { registered.append(combo); }
    std::optional<QString> lastError() const override { return hotkeyError; }
    bool readLoginItemEnabled() override { return false; }
    void setLoginItemEnabled(bool) override {}

    QQuickWindow* open() {
        // Shows the window and waits until the server has exposed it. A failed wait is recorded,
        // but the window is still returned.
        window->show();
        QQuickWindow* w = window->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    QList<QQuickItem*> items() const {
        QList<QQuickItem*> all;
        collect(window->window()->contentItem(), all);
        return all;
    }

    // The visible item showing exactly `text`, or null.
    QQuickItem* textItem(const QString& text) const {
        // Only visible Text items and buttons count, so hidden pages and other items with a text
        // property are skipped. The first match in depth-first order wins.
        for (QQuickItem* item : items())
            if (item->isVisible() && item->property("text").toString() == text &&
                (item->inherits("QQuickText") || item->inherits("QQuickAbstractButton")))
                return item;
        return nullptr;
    }
    QQuickItem* named(const QString& name) const {
        // The first visible item with that object name, so the same name on a hidden page is
        // ignored.
        for (QQuickItem* item : items())
            if (item->objectName() == name && item->isVisible())
                return item;
        return nullptr;
    }

    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        // The page lays its items out anew before it draws: where `item` stands then.
        ASSERT_TRUE(waitForNextFrame(*window->window()));
        // Maps the centre of the item into scene coordinates, which are the coordinates the window
        // click uses.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window->window(), Qt::LeftButton, {}, centre.toPoint());
    }

    void openPage(const QString& name) {
        click(named("tab-" + name));
        // Tabs are found by the object name "tab-" followed by the page's lower-case name.
        EXPECT_EQ(controller->page(), name);
    }

    QImage screenshot(const QString& name) {
        QImage image = window->window()->grabWindow();
        // Screenshots go to the current directory as preferences-<name>.png.
        image.save(QDir::current().filePath("preferences-" + name + ".png"));
        return image;
    }

    void expectTexts(const QStringList& texts) {
        for (const QString& text : texts)
            EXPECT_NE(textItem(text), nullptr) << text.toStdString();
    }

    // Members are destroyed in reverse order of declaration, so the window goes first, then the
    // controller it refers to, then the fakes both were given.
    QtScheduler scheduler;
    NoCacheFiles cacheFiles;
    FakeActivationPolicy activation;
    RecordingWorkspace workspace;
    NetworkHttpClient http;
    InMemorySecretStore secrets;
    // Null until spotifyLogin() first asks for it.
    std::unique_ptr<SpotifyInternalAuth> auth;
    QStringList panelCalls;
    QList<KeyCombo> registered;
    // What lastError() reports to the controller after a registration. An empty optional means no
    // error.
    std::optional<QString> hotkeyError;
    std::unique_ptr<PreferencesController> controller;
    std::unique_ptr<PreferencesWindow> window;
};

TEST_F(PreferencesWindowTest, OpensAsAFixedDarkWindowInFrontAndClosingGivesThePanelBackTheKeys) {
    // Starting from accessory makes both the switch to regular on open and the switch back on
    // close visible.
    activation.current = ActivationPolicy::Policy::accessory;
    QQuickWindow* w = open();
    // Opening the window hides the panel exactly once.
    EXPECT_EQ(panelCalls, QStringList{"hide"});
    EXPECT_EQ(activation.current, ActivationPolicy::Policy::regular);
    EXPECT_EQ(w->title(), "Murrelow Settings");
    EXPECT_EQ(w->size(), QSize(480, 480));
    // Equal minimum and maximum sizes keep the window fixed at 480×480.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));

    const QImage image = screenshot("window");
    // A pixel 8 from the left and bottom edges gives the page background.
    EXPECT_EQ(image.pixelColor(8, image.height() - 8), QColor(0x0a, 0x0a, 0x0a));

    controller->setPage("general");
    window->show(); // brings the same window to the front, on the same page
    EXPECT_EQ(window->window(), w);
    EXPECT_EQ(controller->page(), "general");

    w->close();
    // Closing restores the accessory policy and then refocuses the panel. The joined log shows
    // every recorded call on failure.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return activation.current == ActivationPolicy::Policy::accessory; }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return panelCalls.last() == "refocus"; }))
        << panelCalls.join(' ').toStdString();
}

TEST_F(PreferencesWindowTest, EachTabShowsItsPageWithItsTexts) {
    open();
    const QStringList tabs{"Appearance", "Playback", "Controls", "General"};
    expectTexts(tabs);
    expectTexts({"Album caption", "Show the album and artist under the centre cover.",
                 "Hover details", "Show details when hovering the centre cover.", "Look",
                 "Glass window", "Cards only", "View size", "Small", "Medium", "Big"});
    const QImage appearance = screenshot("appearance");
    // The selected tab's title is white, the others secondary.
    auto brightest = [&](QQuickItem* label) {
        const QRectF r = label->mapRectToScene(label->boundingRect());
        int best = 0;
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            for (int x = int(r.left()); x < int(r.right()); ++x)
                best = std::max(best, appearance.pixelColor(x, y).red());
        return best;
    };
    EXPECT_GT(brightest(textItem("Appearance")), 240);
    EXPECT_LT(brightest(textItem("Playback")), 200);

    openPage("playback");
    expectTexts({"Music service", "Apple Music", "Spotify", "Browse", "Library", "Playlist",
                 "Start albums", "From the first song", "Shuffled"});
    // Liked Songs is expected only once Spotify is the service, not under the starting service.
    EXPECT_EQ(textItem("Liked Songs"), nullptr);
    screenshot("playback");

    openPage("controls");
    expectTexts({"Summon", "Keyboard shortcut",
                 "Default is ⌥⌘J. Click the field and press a new shortcut.", "Trackpad gesture",
                 "Opens Pendrel without the keyboard, alongside the shortcut above.", "Tracklist",
                 "Tracklist key",
                 "Opens the tracklist for the centre album. Default is Shift. Click the field and "
                 "press a key.",
                 "Confirm", "Confirm key",
                 "Plays the centre album, or the selected track in the tracklist. Default is "
                 "Return. Click the field and press a key."});
    screenshot("controls");

    openPage("general");
    // The size comes from a future, so the text may appear only after the page is first shown.
    ASSERT_TRUE(QTest::qWaitFor([this] { return textItem("Cache: 2 KB") != nullptr; }));
    expectTexts({"Open at login", "Menu bar icon", "Dynamic", "Static", "Cache",
                 "Temporary files that Murrelow stores for a faster experience.", "Clear cache"});
    screenshot("general");
}

TEST_F(PreferencesWindowTest, ALineUnderThePageSaysWhyTheSettingsAreNotSaved) {
    QQuickWindow* w = open();
    // Every save now fails with this reason, until failSaves is called with an empty reason.
    defaults.failSaves(QStringLiteral("No space left on device"));
    click(textItem("Cards only"));
    // The failure line appears once a save fails. Waiting for the next frame lets it be laid out
    // before its geometry is read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return named("saveFailure") != nullptr; }));
    ASSERT_TRUE(waitForNextFrame(*w));
    QQuickItem* line = named("saveFailure");
    const QRectF band = line->mapRectToScene(line->boundingRect());
    // Left edge 0, full width and bottom at the window's height: the line is a band along the
    // bottom of the window.
    EXPECT_EQ(band.left(), 0);
    EXPECT_EQ(band.width(), w->width());
    EXPECT_EQ(band.bottom(), w->height());
    QQuickItem* text = textItem("Couldn't save the settings: No space left on device");
    ASSERT_NE(text, nullptr);
    const QRectF words = text->mapRectToScene(text->boundingRect());
    EXPECT_TRUE(band.contains(words)) << "the whole text stands in the line";

    const QImage image = screenshot("save-failure");
    // Four pixels in from the left, clear of the text, the band shows its own colour.
    EXPECT_EQ(image.pixelColor(4, int(band.center().y())), QColor(0x1c, 0x1c, 0x1e));
    int reddest = 0;
    // Only pixels with green under 120 count, so white or grey smoothing around the glyphs is
    // ignored. At least one must have red above 200.
    for (int y = int(words.top()); y < int(words.bottom()); ++y)
        for (int x = int(words.left()); x < int(words.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.green() < 120)
                reddest = std::max(reddest, pixel.red());
        }
    EXPECT_GT(reddest, 200) << "drawn in the failure colour";

    // With an empty reason saves succeed again. The next click saves, the line goes away and the
    // page background shows at the bottom once more.
    defaults.failSaves({});
    click(textItem("Glass window"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return named("saveFailure") == nullptr; }));
    ASSERT_TRUE(waitForNextFrame(*w));
    const QImage saved = screenshot("saved-again");
    EXPECT_EQ(saved.pixelColor(8, saved.height() - 8), QColor(0x0a, 0x0a, 0x0a));
}

TEST_F(PreferencesWindowTest, ThePlaybackPageFollowsTheServiceAndTheSource) {
    // Two playlists, so the picker can be waited on by its count.
    spotify->ops.loadPlaylists.setResult({{"p1", "Road trip"}, {"p2", "Focus"}});
    open();
    openPage("playback");
    // Choice items are named "group:option".
    click(named("Music service:Spotify"));
    EXPECT_EQ(settings.musicServiceKind(), MusicServiceKind::spotify);
    expectTexts({"Restart is recommended after switching music service.", "Not logged in",
                 "Log in with Spotify", "Liked Songs",
                 "Your Spotify username (the long ID, not your display name). Find it in the "
                 "Spotify app: click your profile picture, then Account — the username is shown "
                 "there."});

    click(named("Browse:Playlist"));
    // Picking Playlist stores the dedicatedPlaylist source.
    EXPECT_EQ(settings.showOnOpen(), ShowOnOpenSource::dedicatedPlaylist);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return controller->playlistPicker()->playlists().size() == 2; }));
    expectTexts({"Playlist",
                 "The full tracklist is only available in Library mode. In Playlist and Liked "
                 "Songs, pinching a track shows its cover art instead."});
    screenshot("playback-spotify");

    // The masked field keeps its text when shown in the clear.
    settings.setSpotifyUsername("user-id-123");
    QQuickItem* field = named("spotifyUsername");
    ASSERT_NE(field, nullptr);
    // While masked, each of the 11 characters shows as one U+25CF dot.
    EXPECT_EQ(field->property("displayText").toString(), QString(11, QChar(0x25cf)));
    click(named("spotifyUsernameEye"));
    EXPECT_EQ(field->property("displayText").toString(), "user-id-123");
    EXPECT_EQ(field->property("text").toString(), "user-id-123");
}

TEST_F(PreferencesWindowTest, TheLoginButtonOpensSpotifysAuthorizePageInTheBrowser) {
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    open();
    openPage("playback");
    click(named("spotifyLogin"));
    // The workspace records the URL it is asked to open, so exactly one entry means the login
    // button opened one page.
    ASSERT_EQ(workspace.openedUrls.size(), 1);
    const QUrl url = workspace.openedUrls.first();
    EXPECT_EQ(url.host(), "accounts.spotify.com");
    EXPECT_EQ(url.path(), "/authorize");
    // The authorize URL must ask for a PKCE challenge hashed with SHA-256 and name an http
    // redirect.
    EXPECT_TRUE(url.query().contains("code_challenge_method=S256"));
    EXPECT_TRUE(url.query().contains("redirect_uri=http"));
}

// Presses keys as the user would, through the X server, and returns once the window has had
// them.
void pressKeys(const QStringList& keys) {
    // Fails when xdotool cannot run or exits non-zero. handleQueuedXEvents then ensures the window
    // has had every key before the caller checks anything.
    ASSERT_EQ(QProcess::execute("xdotool", QStringList{"key", "--delay", "30"} + keys), 0);
    ASSERT_TRUE(handleQueuedXEvents());
}

TEST_F(PreferencesWindowTest, ARecorderTakesAShortcutPressedOnTheKeyboard) {
    QQuickWindow* w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    openPage("controls");
    // The application's own Ctrl+Q and Ctrl+, as the launch installs them.
    QList<MenuAction> menuActions;
    MainMenuShortcuts shortcuts([&menuActions](MenuAction action) { menuActions.append(action); });
    // Installed application-wide, the filter sees every key event. The test later checks that it
    // stays silent while the recorder is recording.
    QCoreApplication::instance()->installEventFilter(&shortcuts);

    QQuickItem* recorder = named("Keyboard shortcut");
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->property("text").toString(), "⌥⌘J");
    click(recorder);
    // Clicking the recorder starts recording, and its text changes to a prompt.
    EXPECT_EQ(recorder->property("text").toString(), "Press a shortcut…");
    screenshot("controls-recording");

    pressKeys({"k"}); // no modifier: still waiting
    EXPECT_TRUE(recorder->property("recording").toBool());
    pressKeys({"ctrl+shift+k"});
    // The new combo is saved and registered exactly once.
    EXPECT_EQ(settings.hotkey(), (KeyCombo{40, KeyCombo::control | KeyCombo::shift}));
    EXPECT_EQ(registered.size(), 1);
    EXPECT_EQ(recorder->property("text").toString(), "⌃⇧K");

    // While recording, the application's shortcuts are keys like any other.
    click(recorder);
    pressKeys({"ctrl+comma"});
    EXPECT_EQ(settings.hotkey(), (KeyCombo{43, KeyCombo::control}));
    // Set before the next recording, so the registration of Ctrl+Q reports this error. The combo
    // is still saved, and the message shows in red.
    hotkeyError = QStringLiteral("That shortcut is already used by macOS.");
    click(recorder);
    pressKeys({"ctrl+q"});
    // An empty list shows that Ctrl+Q never reached the menu shortcuts while the recorder was
    // recording.
    EXPECT_TRUE(menuActions.isEmpty());
    EXPECT_EQ(settings.hotkey(), (KeyCombo{12, KeyCombo::control}));
    QQuickItem* message = named("hotkeyMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), "That shortcut is already used by macOS.");
    EXPECT_EQ(message->property("color").value<QColor>(), QColor(0xff, 0x45, 0x3a));
    screenshot("controls-refused");

    // Escape cancels; a click elsewhere ends recording too.
    click(recorder);
    pressKeys({"Escape"});
    EXPECT_FALSE(recorder->property("recording").toBool());
    EXPECT_EQ(settings.hotkey(), (KeyCombo{12, KeyCombo::control}));
    click(recorder);
    click(textItem("Summon"));
    EXPECT_FALSE(recorder->property("recording").toBool());
    pressKeys({"ctrl+j"});
    // Ctrl+J arrives after recording has ended, so the hotkey stays as it was.
    EXPECT_EQ(settings.hotkey(), (KeyCombo{12, KeyCombo::control}));
    // Not recording, the same keys run the menu's entries again.
    pressKeys({"ctrl+comma"});
    // Only the Ctrl+comma pressed after recording ended reaches the menu, and only once.
    EXPECT_EQ(menuActions, QList<MenuAction>{MenuAction::showPreferences});
}

TEST_F(PreferencesWindowTest, AKeyRecorderTakesALoneModifier) {
    QQuickWindow* w = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    openPage("controls");
    QQuickItem* tracklist = named("Tracklist key");
    ASSERT_NE(tracklist, nullptr);
    EXPECT_EQ(tracklist->property("text").toString(), "⇧");
    click(tracklist);
    // Caps Lock is a lock: twice, so the lock is off again for what follows.
    pressKeys({"Caps_Lock"});
    // The first Caps Lock press leaves the recorder still recording.
    EXPECT_TRUE(tracklist->property("recording").toBool());
    pressKeys({"Caps_Lock"});
    EXPECT_EQ(tracklist->property("text").toString(), "Press a key…");
    pressKeys({"Control_L"});
    // A lone Control press is taken as the key, carrying the control flag.
    EXPECT_EQ(settings.tracklistKey(), (KeyCombo{59, KeyCombo::control}));
    EXPECT_EQ(tracklist->property("text").toString(), "⌃");

    QQuickItem* confirm = named("Confirm key");
    click(confirm);
    pressKeys({"space"});
    // Space has no modifier, so its flags are 0 and its text shows the key's name.
    EXPECT_EQ(settings.confirmKey(), (KeyCombo{49, 0}));
    EXPECT_EQ(confirm->property("text").toString(), "Space");
}

} // namespace
