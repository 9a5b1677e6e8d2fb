/*
 * Drives the whole application over platform fakes. Each test launches it and waits for the fake
 * hotkey to be held and the tray to be shown. It then acts through the fake shortcut, touchpad,
 * preferences and tray, polling the fakes' state with QTest::qWaitFor. The fixture's keyring
 * factory counts its calls and keeps a pointer to the last keyring it made, so a test can see when
 * Spotify secrets are first needed. HeldKeyring records each write or removal by account and
 * stores the finish callback instead of calling it, so a quit can be inspected while its wait is
 * still open.
 */
#include "MurrelowApplication.h"
#include "AppPlatformFakes.h"
#include "platform/SecretStore.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A keyring whose writes the test carries out when it chooses.
struct HeldKeyring final : SecretStore {
    // Every read yields no value, so no stored token ever appears to exist.
    QCoro::Task<std::optional<QByteArray>> read(QString) override { co_return std::nullopt; }
    void write(const QString& account, const QByteArray&) override { changed << account; }
    void remove(const QString& account) override { changed << account; }
    // Keeps the limit and the callback without running done, so the test alone decides whether the
    // writes ever count as finished.
    void whenWritesFinished(Scheduler&, Milliseconds limit, std::function<void()> done) override {
        waitLimit = limit;
        onFinished = std::move(done);
    }
    QStringList changed;
    std::optional<Milliseconds> waitLimit;
    std::function<void()> onFinished;
};

// The application over fakes of every platform piece, with a Music library of two albums.
class MurrelowApplicationTest : public ::testing::Test, protected AppPlatformFakes {
protected:
    // Builds four tracks: 1 and 2 on "First", 3 and 4 on "Second", all by the same artist. Track
    // numbers come from (i - 1) % 2 + 1, so i = 3 gives 1 and i = 4 gives 2. The persistent IDs T1
    // to T4 are what the playlist check compares.
    MurrelowApplicationTest() {
        QList<FakeMusicApp::Track> tracks;
        for (int i = 1; i <= 4; ++i) {
            FakeMusicApp::Track t;
            t.name = QStringLiteral("Track %1").arg(i);
            t.album = i <= 2 ? QStringLiteral("First") : QStringLiteral("Second");
            t.artist = QStringLiteral("Band");
            t.persistentID = QStringLiteral("T%1").arg(i);
            t.databaseID = 100 + i;
            t.trackNumber = (i - 1) % 2 + 1;
            t.playedSeconds = 1000 * i;
            tracks.append(t);
        }
        music.setLibrary(tracks);
    }

    // The held hotkey and the shown tray are the two signs that start has wired up the platform;
    // the helper waits up to five seconds for both.
    void launch() {
        application.start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return hotkeys.held && tray.shown; }, 5000));
    }

    // True only once the panel is up and the popup lists both albums of the fake library.
    bool panelShowsAlbums() {
        return application.panel().isPanelVisible() && application.popup().albums().size() == 2;
    }

    QTemporaryDir folder;
    // Not owned; the application owns the keyring. Stays null until the factory first runs.
    HeldKeyring* keyring = nullptr;
    int keyringsOpened = 0;
    // Declared after folder and the keyring fields, so those are constructed before the
    // application and its layer use them.
    MurrelowApplication application{
        layer(AppPaths{folder.filePath("data"), folder.filePath("config")}, [this] {
            ++keyringsOpened;
            auto opened = std::make_unique<HeldKeyring>();
            keyring = opened.get();
            return opened;
        })};
};

// The centre album may be either of the two, so the expected playlist is picked from its title.
TEST_F(MurrelowApplicationTest, TheShortcutSummonsTheLibraryAndConfirmPlaysTheCentreAlbum) {
    launch();
    hotkeys.press();
    ASSERT_TRUE(QTest::qWaitFor([this] { return panelShowsAlbums(); }, 10000));
    const Album centre = *application.popup().currentAlbum();

    application.popup().playback()->confirm();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return music.playerState() == FakeMusicApp::PlayerState::playing; }, 10000));
    const QStringList expected =
        centre.title == QLatin1String("First") ? QStringList{"T1", "T2"} : QStringList{"T3", "T4"};
    EXPECT_EQ(music.murrelowPlaylist(), expected);
    EXPECT_EQ(keyringsOpened, 0) << "nothing of Spotify was needed";
}

TEST_F(MurrelowApplicationTest, SettingsChangesReachTheShortcutAndTheTouchpad) {
    launch();
    EXPECT_EQ(*hotkeys.held, SettingsStore::defaultHotkey);
    touchpads.fourFingerTap(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panelShowsAlbums(); }, 10000));

    const KeyCombo chosen{40, KeyCombo::control | KeyCombo::option}; // ⌃⌥K
    // The new combo must reach the held hotkey and the settings at once, since both are checked
    // right after the call without waiting.
    application.preferences().shortcut()->setHotkey(chosen.keyCode, int(chosen.carbonModifiers));
    EXPECT_EQ(*hotkeys.held, chosen);
    EXPECT_EQ(application.settings().hotkey(), chosen);

    // Pressing the new shortcut while the panel is up hides it again.
    hotkeys.press();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !application.panel().isPanelVisible(); }, 5000));
    // While no gesture is chosen the frames are dropped on the touchpad's thread: a tap whose
    // fingers landed then never reaches the recognizer, though the gesture is on at the lift.
    application.preferences().setSummonGesture(Choice::SummonGesture::none);
    touchpads.sink({1, 4, .5f, .5f, 5.0});
    application.preferences().setSummonGesture(Choice::SummonGesture::fourFingerTap);
    touchpads.sink({1, 0, 0, 0, 5.1});
    // Posts a task that posts another, so any work queued by the lift frame gets its turn before
    // the panel is checked.
    bool handled = false;
    scheduler.after(0ms, [&] { scheduler.after(0ms, [&handled] { handled = true; }); });
    ASSERT_TRUE(QTest::qWaitFor([&handled] { return handled; }, 5000));
    EXPECT_FALSE(application.panel().isPanelVisible());
}

// The keyring is opened lazily: browsing the Music library leaves it closed, and the first Spotify
// logout opens it.
TEST_F(MurrelowApplicationTest,
       TheKeyringOpensAtTheFirstSpotifyLoginAndTheTraysQuitWaitsForItsWrites) {
    launch();
    hotkeys.press();
    ASSERT_TRUE(QTest::qWaitFor([this] { return panelShowsAlbums(); }, 10000));
    EXPECT_EQ(keyringsOpened, 0);

    // Two logouts in a row open the keyring only once, so the factory runs a single time.
    application.preferences().spotifyAccount()->logOutOfSpotify();
    application.preferences().spotifyAccount()->logOutOfSpotify();
    EXPECT_EQ(keyringsOpened, 1);
    ASSERT_NE(keyring, nullptr);
    EXPECT_FALSE(keyring->changed.isEmpty()) << "the logout forgets the stored tokens";

    // Quit is taken as the tray menu's last action, and its text is checked before it is
    // triggered.
    QAction* quit = tray.menu->actions().constLast();
    ASSERT_EQ(quit->text(), QStringLiteral("Quit Murrelow"));
    quit->trigger();
    // Quitting hands keyringWriteWait to the keyring and leaves a callback. HeldKeyring never
    // calls it, so the test ends with the wait still open.
    EXPECT_EQ(keyring->waitLimit, MurrelowApplication::keyringWriteWait);
    EXPECT_TRUE(keyring->onFinished);
}

} // namespace
