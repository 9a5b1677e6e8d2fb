#include "platform/MprisSpotifyDesktop.h"
#include "SpotifyTestRig.h"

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

std::optional<SpotifyPlayerState> player(MprisSpotifyDesktop& desktop) {
    return runTask(desktop.playerState());
}

const QString url = QStringLiteral("https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC");

} // namespace

TEST(MprisSpotifyDesktop, AMissingClientDoesNotRunAndAnswersNothing) {
    MprisSpotifyDesktop desktop(QStringLiteral("spotify"), testBusName());
    EXPECT_FALSE(isRunning(desktop));
    EXPECT_EQ(player(desktop), std::nullopt);
}

TEST(MprisSpotifyDesktop, ThePlayersStateAndTrackAreRead) {
    using Playback = SpotifyPlayerState::Playback;
    struct Case {
        QStringList arguments;
        SpotifyPlayerState state;
    };
    const QString trackPath = QStringLiteral("/com/spotify/track/4uLU6hMCjMI75M1A2tKUQC");
    const Case cases[] = {
        {{"Stopped", url}, {Playback::stopped, url}},
        {{"Paused", url}, {Playback::paused, url}},
        {{"Playing", url}, {Playback::playing, url}},
        {{"Playing", "", trackPath}, {Playback::playing, trackPath}},
        // A status of no known kind: nothing plays, yet the track is current.
        {{"Buffering", url}, {Playback::paused, url}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        FakePlayer fake(c.arguments);
        ASSERT_TRUE(fake.ready());
        MprisSpotifyDesktop desktop(QStringLiteral("spotify"), testBusName());
        EXPECT_TRUE(isRunning(desktop));
        EXPECT_EQ(player(desktop), c.state);
    }
}

TEST(MprisSpotifyDesktop, ActivatingStartsTheClientByItsCommand) {
    MprisSpotifyDesktop desktop(
        QStringLiteral("\"%1\" --name %2 Paused %3").arg(FAKE_MPRIS_SPOTIFY, testBusName(), url),
        testBusName());
    ASSERT_TRUE(runTask(desktop.activate()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isRunning(desktop); }));
    EXPECT_EQ(player(desktop), (SpotifyPlayerState{SpotifyPlayerState::Playback::paused, url}));
    // The started client is detached: it is asked to quit over the bus.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        testBusName(), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")));
}
