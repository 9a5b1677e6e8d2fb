#include "platform/MprisSpotifyDesktop.h"
#include "SpotifyTestRig.h"
#include "services/spotify/SpotifyScripts.h"

#include <QDBusMessage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A bus name of the Spotify client's form for each test, so that tests running at once on the
// test session's bus do not meet.
QString testBusName() {
    return MprisSpotifyDesktop::serviceName +
           QStringLiteral(".test%1").arg(QCoreApplication::applicationPid());
}

// The fake player on the test session's bus, for as long as it lives.
class FakePlayer {
public:
    explicit FakePlayer(const QStringList& arguments) {
        m_process.start(QStringLiteral(FAKE_MPRIS_SPOTIFY),
                        QStringList{QStringLiteral("--name"), testBusName()} + arguments);
        m_ready = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "ready";
    }
    ~FakePlayer() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

bool isRunning(MprisSpotifyDesktop& desktop) {
    return runTask(desktop.isRunning());
}

std::optional<QString> reply(MprisSpotifyDesktop& desktop, const QString& script) {
    return runTask(desktop.runScript(script));
}

const QString url = QStringLiteral("https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC");

} // namespace

TEST(MprisSpotifyDesktop, AMissingClientDoesNotRunAndAnswersNothing) {
    MprisSpotifyDesktop desktop(QStringLiteral("spotify"), testBusName());
    EXPECT_FALSE(isRunning(desktop));
    EXPECT_EQ(reply(desktop, SpotifyScripts::currentTrack()), std::nullopt);
    EXPECT_EQ(reply(desktop, SpotifyScripts::playingCheck()), std::nullopt);
}

TEST(MprisSpotifyDesktop, ThePlayersStateIsAnsweredInTheScriptsReplyForms) {
    struct Case {
        QStringList arguments;
        QString currentTrack;
        QString playingCheck;
    };
    const QString separator(QChar(31));
    const Case cases[] = {
        {{"Stopped", url}, "", "no"},
        {{"Paused", url}, url, "no"},
        {{"Playing", url}, url, "yes" + separator + url},
        {{"Playing", "", "/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC"},
         "/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC",
         "yes" + separator + "/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        FakePlayer player(c.arguments);
        ASSERT_TRUE(player.ready());
        MprisSpotifyDesktop desktop(QStringLiteral("spotify"), testBusName());
        EXPECT_TRUE(isRunning(desktop));
        EXPECT_EQ(reply(desktop, SpotifyScripts::currentTrack()), c.currentTrack);
        EXPECT_EQ(reply(desktop, SpotifyScripts::playingCheck()), c.playingCheck);
        EXPECT_EQ(reply(desktop, QStringLiteral("tell application \"Spotify\" to quit")),
                  std::nullopt);
    }
}

TEST(MprisSpotifyDesktop, ActivatingStartsTheClientByItsCommand) {
    MprisSpotifyDesktop desktop(
        QStringLiteral("\"%1\" --name %2 Paused %3").arg(FAKE_MPRIS_SPOTIFY, testBusName(), url),
        testBusName());
    EXPECT_FALSE(
        runTask(desktop.runCommand(QStringLiteral("tell application \"Spotify\" to quit"))));
    ASSERT_TRUE(runTask(desktop.runCommand(SpotifyScripts::activate())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isRunning(desktop); }));
    EXPECT_EQ(reply(desktop, SpotifyScripts::currentTrack()), url);
    // The started client is detached: it is asked to quit over the bus.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        testBusName(), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")));
}
