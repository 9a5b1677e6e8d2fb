// The whole program as a user meets it, against a fake Spotify, one step after another: start
// with the tray icon, log in from the settings window through a real browser, summon the panel
// with the shortcut and see the albums with their covers, then move, open the tracklist and play;
// quit from the tray and start again on the saved albums while Spotify keeps its answers back;
// lose the login to a revoked refresh token. Each step needs the ones before it; once a step has
// failed the later ones fail at once, naming it.

#include "EndToEndWorld.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        world().fake = std::make_unique<FakeSpotify>(FakeSpotify::Options{});
        world().tray = std::make_unique<TrayHost>();
        world().program = std::make_unique<ProgramSession>(QStringLiteral(MURRELOW_PROGRAM),
                                                           world().fake->baseUrl());
    }
    static void TearDownTestSuite() {
        // What a failed run needs: every request the fake received and what the program printed.
        QDir().mkpath(QStringLiteral(MURRELOW_E2E_ARTEFACTS));
        QFile log(QStringLiteral(MURRELOW_E2E_ARTEFACTS "/fake-spotify-log.json"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(world().fake->requestLogJson());
        QFile output(QStringLiteral(MURRELOW_E2E_ARTEFACTS "/program-output.txt"));
        if (output.open(QIODevice::WriteOnly | QIODevice::Truncate))
            output.write(world().program->output().toUtf8());
        world().program.reset();
        world().tray.reset();
        world().fake.reset();
    }

    FakeSpotify& fake() { return *world().fake; }
    ProgramSession& program() { return *world().program; }
};

TEST_F(EndToEnd, Step0_StartsWithItsTrayIcon) {
    BEGIN_STEP("start");
    ASSERT_TRUE(world().tray->started()) << "the tray host did not start";
    ASSERT_TRUE(program().start());
    // The shortcut is taken before the icon asks for its place in the tray.
    ASSERT_TRUE(waitUntil([] { return trayIcon().has_value(); }, windowBound))
        << "no tray icon\n"
        << program().output().toStdString();
}

TEST_F(EndToEnd, Step1_LogsInThroughTheBrowser) {
    BEGIN_STEP("log in");
    const std::optional<SettingsWindow> settings = openSettings(QStringLiteral("1-menu"));
    ASSERT_TRUE(settings.has_value()) << "the settings window did not open or draw its page";
    ASSERT_TRUE(showPlaybackPage(*settings)) << "the Playback page did not show";
    keepScreenshot(QStringLiteral("1-settings"));
    world().loggedOutRow = loginRow(screenshot(), *settings);
    ASSERT_TRUE(clickAt(settings->frame.topLeft() + loginButton));
    ASSERT_TRUE(waitUntil([this] { return program().browserOpened(); }, windowBound))
        << "the login did not open the browser";
    ASSERT_TRUE(waitUntil([this] { return !requestsTo("/authorize").isEmpty(); }, browserBound))
        << "the browser never asked for the authorize page";
    ASSERT_TRUE(waitUntil([this] { return !program().browserPage().isEmpty(); }, browserBound))
        << "the browser did not end on a page";
    EXPECT_TRUE(program().browserPage().contains(QLatin1String("Logged in to Spotify")))
        << program().browserPage().toStdString();
    const bool inKeyring = waitUntil([] { return keyringTokens().has_value(); }, spotifyBound);
    ASSERT_TRUE(inKeyring) << "no tokens in the keyring; token requests: "
                           << requestsTo("/api/token").size() << "\n"
                           << program().output().toStdString();
    // The settings window follows: its login row no longer looks logged out.
    const bool rowChanged = waitUntil(
        [&] {
            world().loggedInRow = loginRow(screenshot(), *settings);
            return differingShare(world().loggedInRow, world().loggedOutRow) > 0.01;
        },
        drawingBound);
    keepScreenshot(QStringLiteral("1-logged-in"));
    EXPECT_TRUE(rowChanged) << "the settings window still shows the login button";

    const QList<QJsonObject> exchanges = requestsTo("/api/token", "POST");
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_TRUE(exchanges[0].value("body").toString().contains("grant_type=authorization_code"));

    const QJsonObject stored = QJsonDocument::fromJson(keyringTokens()->toUtf8()).object();
    const QByteArray access = stored.value("accessToken").toString().toUtf8();
    const QByteArray refresh = stored.value("refreshToken").toString().toUtf8();
    ASSERT_FALSE(access.isEmpty());
    ASSERT_FALSE(refresh.isEmpty());
    for (const QString& folder :
         {program().scratch().path(), QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
          qEnvironmentVariable("XDG_DATA_HOME")}) {
        if (folder.isEmpty())
            continue;
        EXPECT_EQ(filesHolding(folder, access), QStringList()) << "the access token on disk";
        EXPECT_EQ(filesHolding(folder, refresh), QStringList()) << "the refresh token on disk";
    }
    ASSERT_TRUE(closeSettings(*settings)) << "the settings window did not close";
}

TEST_F(EndToEnd, Step2_ShortcutShowsTheAlbumsWithTheirCovers) {
    BEGIN_STEP("summon");
    summon();
    std::optional<QRect> panel;
    ASSERT_TRUE(waitUntil([&panel] { return (panel = panelGeometry()).has_value(); }, windowBound))
        << "no panel after the shortcut";
    QImage shot;
    ASSERT_TRUE(waitUntil(
        [&] {
            shot = screenshot();
            return albumsShown(shot, *panel) >= 3 && centredAlbum(shot, *panel) == 0;
        },
        drawingBound))
        << "the panel did not show the covers; " << albumsShown(shot, *panel) << " seen";
    keepScreenshot(QStringLiteral("2-panel"));
    EXPECT_FALSE(requestsTo("/collection/v2/paging", "POST").isEmpty());
    EXPECT_FALSE(requestsTo("/image/", "GET").isEmpty());
}

TEST_F(EndToEnd, Step3_ArrowShiftAndReturnPlayTheCentredAlbumsTrack) {
    BEGIN_STEP("play");
    const std::optional<QRect> panel = panelGeometry();
    ASSERT_TRUE(panel.has_value()) << "the panel is gone";
    pressKeys(QStringLiteral("Right"));
    QImage shot;
    ASSERT_TRUE(
        waitUntil([&] { return centredAlbum(shot = screenshot(), *panel) == 1; }, drawingBound))
        << "the right arrow did not centre the second album";
    keepScreenshot(QStringLiteral("3-moved"));
    pressKeys(QStringLiteral("shift"));
    // The panel grows for the tracklist, the card turns over (its cover leaves the centre) and
    // the list's rows appear: light text on the card's back. Return plays only once they are
    // there: until the tracks have come, there is nothing to play.
    std::optional<QRect> frame;
    ASSERT_TRUE(waitUntil(
        [&] {
            frame = panelGeometry();
            return frame && frame->size() == trackListFrame;
        },
        windowBound))
        << "the panel did not grow for the tracklist; keyboard focus on "
        << runCommand("xdotool", {"getwindowfocus"}).output.trimmed().toStdString()
        << ", the program's windows: " << windowList().toStdString();
    const bool listShown = waitUntil(
        [&] {
            shot = screenshot();
            return centredAlbum(shot, *frame) != 1 && trackRowsShown(shot, *frame);
        },
        drawingBound);
    keepScreenshot(QStringLiteral("3-tracklist"));
    ASSERT_TRUE(listShown) << "the tracklist did not show its tracks";
    pressKeys(QStringLiteral("Return"));

    const FakeAlbum& album = fake().catalogue().albums()[1];
    ASSERT_TRUE(waitUntil(
        [this] { return !requestsTo("/connect-state/v1/player/command/", "POST").isEmpty(); },
        spotifyBound))
        << "no play command reached Spotify";
    EXPECT_FALSE(requestsTo("/connect-state/v1/connect/transfer/", "POST").isEmpty())
        << "no transfer to the device";
    const QJsonObject command =
        QJsonDocument::fromJson(requestsTo("/connect-state/v1/player/command/", "POST")
                                    .last()
                                    .value("body")
                                    .toString()
                                    .toUtf8())
            .object()
            .value("command")
            .toObject();
    EXPECT_EQ(command.value("context").toObject().value("uri").toString(), album.uri());
    const QString startTrack = command.value("options")
                                   .toObject()
                                   .value("skip_to")
                                   .toObject()
                                   .value("track_uri")
                                   .toString();
    EXPECT_EQ(startTrack, album.tracks.first().uri());
    EXPECT_TRUE(waitUntil([] { return !panelGeometry().has_value(); }, windowBound))
        << "the panel stayed after the play";
}

TEST_F(EndToEnd, Step4_RestartShowsTheSnapshotBeforeSpotifyAnswers) {
    BEGIN_STEP("restart");
    const std::optional<QString> tokensBefore = keyringTokens();
    ASSERT_TRUE(pickTrayMenuEntry(quitMenuEntry, QStringLiteral("4-menu")));
    ASSERT_EQ(program().waitForExit(windowBound), std::optional(0))
        << "quitting from the tray failed\n"
        << program().output().toStdString();
    EXPECT_EQ(keyringTokens(), tokensBefore) << "the keyring lost the tokens at the quit";

    fake().holdReplies();
    const qsizetype requestsBefore = requestLog().size();
    ASSERT_TRUE(program().start());
    ASSERT_TRUE(waitUntil([] { return trayIcon().has_value(); }, windowBound))
        << "no tray icon after the restart";
    summon();
    std::optional<QRect> panel;
    ASSERT_TRUE(waitUntil([&panel] { return (panel = panelGeometry()).has_value(); }, windowBound))
        << "no panel after the restart";
    // The albums come from the snapshot while the refresh the show started waits for Spotify.
    QImage shot;
    const bool shown = waitUntil(
        [&] {
            shot = screenshot();
            return albumsShown(shot, *panel) >= 3 && centredAlbum(shot, *panel) == 0;
        },
        drawingBound);
    keepScreenshot(QStringLiteral("4-snapshot"));
    const bool askedSpotify =
        waitUntil([requestsBefore] { return requestLog().size() > requestsBefore; }, spotifyBound);
    // Everything asked of Spotify since the restart is still waiting for its answer.
    const qsizetype asked = requestLog().size() - requestsBefore;
    const qsizetype waiting = fake().http().heldCount();
    fake().releaseReplies();
    EXPECT_TRUE(shown) << "the snapshot's albums did not show while Spotify held its replies; "
                       << albumsShown(shot, *panel) << " seen";
    EXPECT_TRUE(askedSpotify) << "the restarted program asked nothing of Spotify";
    EXPECT_EQ(waiting, asked) << "Spotify answered before the albums were checked";
    EXPECT_TRUE(waitUntil(
        [requestsBefore] {
            const QJsonArray log = requestLog();
            for (qsizetype i = requestsBefore; i < log.size(); ++i) {
                if (log[i].toObject().value("target").toString() == "/collection/v2/paging")
                    return true;
            }
            return false;
        },
        spotifyBound))
        << "the refresh did not go on after Spotify answered";
    pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([] { return !panelGeometry().has_value(); }, windowBound))
        << "Escape did not hide the panel";
}

TEST_F(EndToEnd, Step5_RevokedTokensLogOutCleanly) {
    BEGIN_STEP("log out");
    fake().revokeRefreshTokens();
    fake().expireAccessTokens();
    summon();
    std::optional<QRect> panel;
    ASSERT_TRUE(waitUntil([&panel] { return (panel = panelGeometry()).has_value(); }, windowBound))
        << "no panel after the shortcut";
    ASSERT_TRUE(waitUntil([] { return !keyringTokens().has_value(); }, spotifyBound))
        << "the refused refresh left the tokens in the keyring";
    const QList<QJsonObject> tokenRequests = requestsTo("/api/token", "POST");
    EXPECT_TRUE(std::any_of(tokenRequests.begin(), tokenRequests.end(), [](const QJsonObject& r) {
        return r.value("body").toString().contains("grant_type=refresh_token");
    })) << "the program did not try to refresh the token";
    // An error shows only on an empty panel: the albums on show stay. The program has taken
    // the refusal in before it let the tokens go, so the frame an arrow key draws next is later.
    pressKeys(QStringLiteral("Right"));
    QImage shot;
    const bool stayed = waitUntil(
        [&] {
            shot = screenshot();
            return centredAlbum(shot, *panel) == 1 && albumsShown(shot, *panel) >= 3;
        },
        drawingBound);
    keepScreenshot(QStringLiteral("5-panel"));
    EXPECT_TRUE(stayed) << "the panel lost its albums; " << albumsShown(shot, *panel) << " seen";
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([] { return !panelGeometry().has_value(); }, windowBound))
        << "Escape did not hide the panel";

    // The settings window shows the login button again.
    const std::optional<SettingsWindow> settings = openSettings(QStringLiteral("5-menu"));
    ASSERT_TRUE(settings.has_value()) << "the settings window did not open or draw its page";
    ASSERT_TRUE(showPlaybackPage(*settings)) << "the Playback page did not show";
    QImage row;
    const bool loggedOut = waitUntil(
        [&] {
            row = loginRow(screenshot(), *settings);
            return differingShare(row, world().loggedOutRow) < 0.002;
        },
        drawingBound);
    keepScreenshot(QStringLiteral("5-settings"));
    EXPECT_TRUE(loggedOut) << "the settings window does not show the logged-out state; "
                           << differingShare(row, world().loggedOutRow) * 100
                           << "% of its login row differs from it";
    // Browsing the liked songs empties the panel's list, and their first page needs the login:
    // the panel then has no albums and says why.
    const QRect choice(settings->frame.topLeft() + likedSongsChoice - QPoint(40, 10),
                       QSize(80, 20));
    const QImage unchosen = screenshot().copy(choice);
    ASSERT_TRUE(clickAt(settings->frame.topLeft() + likedSongsChoice));
    EXPECT_TRUE(waitUntil(
        [&] { return differingShare(screenshot().copy(choice), unchosen) > 0.05; }, drawingBound))
        << "the liked songs were not chosen";
    keepScreenshot(QStringLiteral("5-liked-songs"));
    ASSERT_TRUE(closeSettings(*settings)) << "the settings window did not close";
    summon();
    ASSERT_TRUE(waitUntil([&panel] { return (panel = panelGeometry()).has_value(); }, windowBound))
        << "no panel after the shortcut";
    const bool message = waitUntil(
        [&] {
            shot = screenshot();
            return albumsShown(shot, *panel) == 0 &&
                   colourShare(shot, *panel, Qt::white, 100) > 0.0005;
        },
        drawingBound);
    keepScreenshot(QStringLiteral("5-message"));
    EXPECT_TRUE(message) << "the empty panel shows no message; " << albumsShown(shot, *panel)
                         << " covers seen";
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([] { return !panelGeometry().has_value(); }, windowBound))
        << "Escape did not hide the panel";

    ASSERT_TRUE(program().isRunning()) << program().output().toStdString();
    ASSERT_TRUE(pickTrayMenuEntry(quitMenuEntry, QStringLiteral("5-quit-menu")));
    EXPECT_EQ(program().waitForExit(windowBound), std::optional(0))
        << program().output().toStdString();
}

} // namespace
