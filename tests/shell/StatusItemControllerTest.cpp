/*
 * Drives StatusItemController over the fake parts from StatusItemParts. The fixture selects the
 * player kind and turns the dynamic icon on before it builds the controller. Tests then run
 * updates or fire menu actions and inspect the tray item's icon and menu, the fake player's calls
 * and the running-app checks. A ring icon is recognised by its white centre pixel and a cover by
 * its centre colour within a small tolerance. The last tests draw ringTrayImage over plain panels
 * to check its shape and contrast, and check coverTrayImage's crop, scale and corners.
 */
#include "fakes/StatusItemParts.h"
#include "shell/PanelController.h"
#include "shell/PreferencesPresenter.h"
#include "shell/TrayIconArt.h"
#include "support/ColourMatch.h"
#include "support/TaskRunner.h"
#include <QTest>

#include <QMenu>
#include <QPainter>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The client id the runningApps fake answers for when a test marks the player as running or
// stopped.
const QString spotifyClient = QStringLiteral("com.spotify.client");

// Renders the icon at 32 by 32 and reads pixel (16, 16).
QColor centreOf(const QIcon& icon) {
    const QImage image = icon.pixmap(32, 32).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Allows 4 per channel and, on failure, reports the actual centre colour as a hex name.
testing::AssertionResult showsColour(const QIcon& icon, QColor expected) {
    const QColor centre = centreOf(icon);
    if (nearColour(centre, expected, 4))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the icon's centre is " << centre.name().toStdString()
                                       << ", not " << expected.name().toStdString();
}

// An opaque single-colour image, 40 by 40 unless given.
QImage filled(QColor colour, int w = 40, int h = 40) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}


class StatusItemControllerTest : public ::testing::Test, public StatusItemParts {
protected:
    // The settings are written before the controller is constructed, so it starts with this player
    // kind and the dynamic icon on.
    StatusItemControllerTest() {
        settings.setMusicServiceKind(MusicServiceKind::spotify);
        settings.setMenuBarIconDynamic(true);
        controller = std::make_unique<StatusItemController>(collaborators());
    }

    // Stores the encoded image under the key "spotify:" plus the id, using the cache's current
    // generation.
    void cacheCover(const QString& id, const QImage& image) {
        artwork.storeInBackground(Cover::encode(image).value(), QStringLiteral("spotify:") + id, 1,
                                  artwork.generation());
    }
    // Runs one updateNowPlayingIcon on the real event loop; runTask throws if it takes longer than
    // 10 s.
    void update() { runTask(controller->updateNowPlayingIcon()); }
    // Exact equality: only the ring gives a pure white centre.
    bool showsRing() const { return centreOf(item.icon) == QColor(Qt::white); }
    // Separators appear as "-", so the whole menu compares as one string list.
    QStringList menuTitles() const {
        QStringList titles;
        for (QAction* a : item.menu->actions())
            titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return titles;
    }

    std::unique_ptr<StatusItemController> controller;
};

TEST_F(StatusItemControllerTest, SetupShowsTheRingAndTheMenu) {
    controller->setup();
    EXPECT_TRUE(item.shown);
    EXPECT_TRUE(showsRing());
    EXPECT_EQ(menuTitles(), (QStringList{"Show Murrelow", "-", "About Murrelow", "Settings…", "-",
                                         "Launch on Login", "-", "Quit Murrelow"}));

    const auto actions = item.menu->actions();
    // The first entry toggles the panel: the first trigger shows it and the second hides it.
    actions[0]->trigger();
    EXPECT_TRUE(panel.visible);
    actions[0]->trigger();
    EXPECT_FALSE(panel.visible);
    // Index 2 is About, 3 is Settings and 7 is Quit, as in the titles checked above.
    actions[2]->trigger();
    actions[3]->trigger();
    actions[7]->trigger();
    EXPECT_EQ(application.aboutShown, 1);
    EXPECT_EQ(activation.activations, 1);
    EXPECT_EQ(preferences.shown, 1);
    EXPECT_EQ(application.quitRequested, 1);
}

TEST_F(StatusItemControllerTest, LaunchOnLoginFollowsTheSystemsAnswer) {
    controller->setup();
    // The action is looked up again on every call because the menu is rebuilt after each toggle.
    auto loginEntry = [this] { return item.menu->actions().at(5); };
    EXPECT_FALSE(loginEntry()->isChecked());
    loginEntry()->trigger();
    EXPECT_TRUE(loginBackend.enabled);
    EXPECT_TRUE(loginEntry()->isChecked()) << "the rebuilt menu shows the new state";
    loginEntry()->trigger();
    EXPECT_FALSE(loginEntry()->isChecked());

    loginBackend.refuseEnabling = true; // the system wants the user's approval first
    loginEntry()->trigger();
    // The tick follows loginItems, not the click, so a refused enable leaves it unchecked.
    EXPECT_FALSE(loginItems.isEnabled());
    EXPECT_FALSE(loginEntry()->isChecked());
}

TEST_F(StatusItemControllerTest, APlayerThatIsNotRunningIsNeverAsked) {
    // With the player not running, the running check is made but the player receives no call and
    // no album is recorded.
    update();
    EXPECT_GE(runningApps.checks, 1);
    EXPECT_TRUE(spotify->callLog().isEmpty());
    EXPECT_FALSE(controller->currentPlayingAlbumID());
}

TEST_F(StatusItemControllerTest, ShowsTheCachedCoverOfThePlayingAlbum) {
    runningApps.setRunning(spotifyClient, true);
    spotify->ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("album1"));
    cacheCover(QStringLiteral("album1"), filled(Qt::red));
    update();
    EXPECT_EQ(controller->currentPlayingAlbumID(), QStringLiteral("album1"));
    EXPECT_TRUE(showsColour(item.icon, Qt::red));

    // Only one more album fetch happens, so the log holds exactly two calls and no other operation
    // runs for an album already shown.
    update(); // the same album again: nothing more is asked
    EXPECT_EQ(spotify->callLog(),
              (QStringList{"fetchNowPlayingAlbumID", "fetchNowPlayingAlbumID"}));

    // Once the player stops, the icon goes back to the ring and the album id is cleared.
    runningApps.setRunning(spotifyClient, false);
    update();
    EXPECT_TRUE(showsRing());
    EXPECT_FALSE(controller->currentPlayingAlbumID());
}

// No cover is cached under the album, but one is cached under the track, so the icon shows blue
// while the album id still reads album1.
TEST_F(StatusItemControllerTest, FallsBackToTheCoverCachedUnderTheTrack) {
    runningApps.setRunning(spotifyClient, true);
    spotify->ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("album1"));
    spotify->ops.fetchCurrentTrackID.setResult(QStringLiteral("track7"));
    cacheCover(QStringLiteral("track7"), filled(Qt::blue));
    update();
    EXPECT_EQ(controller->currentPlayingAlbumID(), QStringLiteral("album1"));
    EXPECT_TRUE(showsColour(item.icon, Qt::blue));
}

TEST_F(StatusItemControllerTest, ACoverNeverLoadedKeepsTheRingAndIsNotFetched) {
    controller->setup();
    runningApps.setRunning(spotifyClient, true);
    spotify->ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("album1"));
    // With nothing cached under either key, the ring stays, no album is recorded and loadArtwork
    // is never called: the icon reads only from the cache.
    update();
    EXPECT_TRUE(showsRing());
    EXPECT_FALSE(controller->currentPlayingAlbumID());
    EXPECT_EQ(spotify->ops.loadArtwork.callCount(), 0);
}

TEST_F(StatusItemControllerTest, TurningTheDynamicIconOffShowsTheRingAtOnce) {
    controller->setup();
    runningApps.setRunning(spotifyClient, true);
    spotify->ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("album1"));
    cacheCover(QStringLiteral("album1"), filled(Qt::red));
    update();
    ASSERT_TRUE(showsColour(item.icon, Qt::red));

    settings.setMenuBarIconDynamic(false);
    // Delivers the setting's change, after which the ring is back without another update.
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsRing());
    EXPECT_FALSE(controller->currentPlayingAlbumID());

    settings.setMenuBarIconDynamic(true); // back on: updates without waiting for the tick
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return controller->currentPlayingAlbumID().has_value(); }));
    EXPECT_TRUE(showsColour(item.icon, Qt::red));
}

// The scheduler is advanced by hand: 2999 ms brings no check, 1 ms more starts a second update and
// a further 3000 ms starts a third.
TEST_F(StatusItemControllerTest, TicksEveryThreeSeconds) {
    runningApps.setRunning(spotifyClient, true);
    spotify->ops.fetchNowPlayingAlbumID.setResult(QStringLiteral("album1"));
    // An update ends with the track's cover not found: its last call is fetchCurrentTrackID.
    auto finishedUpdates = [this] { return spotify->ops.fetchCurrentTrackID.callCount(); };
    controller->setup();
    // The first update comes from the setting's delivery during setup, not from the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedUpdates() == 1; }))
        << "the setting's first delivery";
    const int checksAtRest = runningApps.checks;
    scheduler.advance(2999ms);
    // An update starts by asking, on the thread pool, whether the player runs: once the pool has
    // run what it was given, an update started now would have asked.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(runningApps.checks, checksAtRest);
    EXPECT_EQ(finishedUpdates(), 1);
    scheduler.advance(1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finishedUpdates() == 2; }));
    scheduler.advance(3000ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finishedUpdates() == 3; })) << "and again";
}

// A slow service: a tick while an update waits is skipped, and an update that began while the
// dynamic icon was on draws no cover once the user has turned it off.
TEST_F(StatusItemControllerTest, UpdatesNeverOverlapAndHonourALateTurnOff) {
    runningApps.setRunning(spotifyClient, true);
    cacheCover(QStringLiteral("album1"), filled(Qt::red));
    // The album fetch now waits until the test calls resolve.
    spotify->ops.fetchNowPlayingAlbumID.hold();
    TaskProbe<void> first(controller->updateNowPlayingIcon());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return spotify->ops.fetchNowPlayingAlbumID.waitingCount() > 0; }));
    ASSERT_EQ(spotify->ops.fetchNowPlayingAlbumID.waitingCount(), 1);

    // Started while the first one waits, so it returns at once without calling the player.
    TaskProbe<void> second(controller->updateNowPlayingIcon());
    EXPECT_TRUE(second.done()) << "skipped while the first is in flight";

    // Turned off before the held fetch resolves: the first update then records no album and never
    // asks for the track id.
    settings.setMenuBarIconDynamic(false);
    spotify->ops.fetchNowPlayingAlbumID.resolve(QStringLiteral("album1"));
    ASSERT_TRUE(waitUntilDone(first));
    EXPECT_FALSE(controller->currentPlayingAlbumID());
    EXPECT_EQ(spotify->ops.fetchNowPlayingAlbumID.callCount(), 1);
    EXPECT_EQ(spotify->ops.fetchCurrentTrackID.callCount(), 0);
}

// Each size is measured in points, with side / 16 pixels per point.
TEST(TrayIconArtTest, TheRingComesAtEveryTraySize) {
    for (int side : {16, 22, 24, 32}) {
        const QImage ring = ringTrayImage(side);
        ASSERT_EQ(ring.size(), QSize(side, side));
        EXPECT_GT(ring.pixelColor(side / 2, side / 2).alpha(), 128) << side << ": the dot";
        EXPECT_EQ(ring.pixelColor(0, 0).alpha(), 0) << side;
        EXPECT_EQ(ring.pixelColor(side / 2, side / 4).alpha(), 0) << side; // inside the ring
        // On the ring: 6.5 points from the centre.
        const int onRing = int((8 - 6.5) * side / 16.0);
        EXPECT_GT(ring.pixelColor(side / 2, onRing).alpha(), 128) << side;
    }
    // One pixmap for each of the four sizes tested above.
    EXPECT_EQ(ringTrayIcon().availableSizes().size(), 4);
}

// Nothing tints the icon for the tray it sits on: it must read on light and dark panels alike.
TEST(TrayIconArtTest, TheRingReadsOnLightAndDarkPanels) {
    // Five panels from white to black, each filled into an opaque image before the ring is drawn
    // over it.
    const QColor panels[] = {QColor("#ffffff"), QColor("#dcdcdc"), QColor("#808080"),
                             QColor("#2b2b2b"), QColor("#000000")};
    for (int side : {16, 22, 24, 32}) {
        const double perPoint = side / 16.0;
        for (const QColor& panel : panels) {
            SCOPED_TRACE(QStringLiteral("%1 px on %2").arg(side).arg(panel.name()).toStdString());
            QImage tray(side, side, QImage::Format_RGB32);
            tray.fill(panel);
            QPainter(&tray).drawImage(0, 0, ringTrayImage(side));
            // The strongest contrast along a stretch of pixels from the centre outwards.
            auto strongest = [&](double angle, double fromPoints, double toPoints) {
                // Starts at 1, the ratio of equal colours, so a stretch that only shows the panel
                // returns 1.
                double best = 1;
                for (double r = fromPoints; r <= toPoints; r += 0.25) {
                    const QPoint p(int(side / 2.0 + r * perPoint * std::cos(angle)),
                                   int(side / 2.0 + r * perPoint * std::sin(angle)));
                    // Samples are taken every 0.25 points, and any that fall outside the image are
                    // skipped.
                    if (tray.rect().contains(p))
                        best = std::max(best, contrastRatio(tray.pixelColor(p), panel));
                }
                return best;
            };
            // 32 directions, 11.25 degrees apart.
            for (int step = 0; step < 32; ++step) {
                const double angle = step * 2 * M_PI / 32;
                // Somewhere between 5 and 8 points out the ring must reach a contrast of 3; at 3.5
                // points the pixel must match the panel, with a ratio below 1.01.
                EXPECT_GE(strongest(angle, 5, 8), 3.0) << "the ring at step " << step;
                EXPECT_LT(strongest(angle, 3.5, 3.5), 1.01)
                    << "open inside the ring at step " << step;
            }
            // Only angle 0 is sampled for the dot, from 0 to 1 point.
            EXPECT_GE(strongest(0, 0, 1), 3.0) << "the dot";
        }
    }
}

TEST(TrayIconArtTest, ACoverIsCentreCroppedWithRoundedCorners) {
    // Wide cover: red | green | blue thirds; the centred square is all green.
    QImage wide(90, 30, QImage::Format_RGB32);
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 30; ++y)
            wide.setPixelColor(x, y, x < 30 ? Qt::red : x < 60 ? Qt::green : Qt::blue);
    // The result is 32 by 32 pixels at a device pixel ratio of 2.
    const auto icon = coverTrayImage(wide);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(32, 32));
    EXPECT_EQ(icon->devicePixelRatio(), 2);
    // Pixels near the left, right and top edges are green, so only the centred 30 by 30 square was
    // kept and scaled.
    for (QPoint p : {QPoint(2, 16), QPoint(16, 16), QPoint(29, 16), QPoint(16, 1)})
        EXPECT_EQ(icon->pixelColor(p), QColor(Qt::green)) << p.x() << "," << p.y();
    EXPECT_EQ(icon->pixelColor(0, 0).alpha(), 0) << "rounded corner";
    EXPECT_EQ(icon->pixelColor(31, 31).alpha(), 0) << "rounded corner";

    // An empty image yields no icon.
    EXPECT_FALSE(coverTrayImage(QImage()));
}

} // namespace
