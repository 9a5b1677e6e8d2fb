#include "platform/KeychainSecretStore.h"
#include "base/QtScheduler.h"
#include "fakes/FakeSpotifyDesktop.h"
#include "model/MusicServiceRegistry.h"
#include "model/GestureSwitch.h"
#include "model/SettingsStore.h"
#include "services/spotify/SpotifyInternalAuth.h"
#include "services/spotify/SpotifyInternalService.h"
#include "services/spotify/StoredTokens.h"
#include "support/TaskRunner.h"

#include "fakes/InMemoryDefaultsStore.h"
#include "fakes/RecordingWorkspace.h"
#include "platform/NetworkHttpClient.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Talks to the real Secret Service. tools/test-session provides one (a private session bus with
// an unlocked gnome-keyring-daemon, which it announces in GNOME_KEYRING_CONTROL); there the tests
// must run. Elsewhere they skip when no Secret Service is reachable.
class KeychainSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!store.isAvailable()) {
            if (qEnvironmentVariableIsSet("GNOME_KEYRING_CONTROL"))
                FAIL() << "tools/test-session started a keyring, but no Secret Service answers";
            GTEST_SKIP() << "No Secret Service on the session bus; run under tools/test-session";
        }
    }

    std::optional<QByteArray> read(KeychainSecretStore& from, const QString& account) {
        return runTask(from.read(account));
    }
    // Runs the event loop until the store has carried out its writes.
    void settle(KeychainSecretStore& of) {
        bool done = false;
        of.whenWritesFinished(scheduler, 10s, [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000));
        EXPECT_EQ(of.pendingWrites(), 0);
    }

    const QString service =
        QStringLiteral("murrelow-test-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
    const QString account = SpotifyInternalAuth::tokensAccount;
    QtScheduler scheduler;
    KeychainSecretStore store{service};
};

} // namespace

TEST_F(KeychainSecretStoreTest, RoundTripsASecretThroughTheSecretService) {
    const QByteArray secret = QByteArray("{\"accessToken\":\"a\\u00fc\"}\x00\xff", 25);

    EXPECT_EQ(read(store, account), std::nullopt);
    store.write(account, secret);
    EXPECT_EQ(read(store, account), secret);
    store.write(account, "replaced");
    EXPECT_EQ(read(store, account), QByteArray("replaced"));

    // A second store over the same service sees the item: it lives in the keyring.
    KeychainSecretStore other(service);
    EXPECT_EQ(read(other, account), QByteArray("replaced"));
    EXPECT_EQ(read(other, QStringLiteral("another-account")), std::nullopt);

    store.remove(account);
    EXPECT_EQ(read(store, account), std::nullopt);
    settle(store);
}

TEST_F(KeychainSecretStoreTest, AProgramThatQuitsRightAfterAWriteOrRemovalKeepsIt) {
    store.write(account, "signed-in");
    settle(store);
    const auto runProbe = [&](const QStringList& action) {
        QProcess probe;
        probe.start(QStringLiteral(KEYRING_QUIT_PROBE), QStringList{service, account} + action);
        ASSERT_TRUE(probe.waitForFinished(20000));
        ASSERT_EQ(probe.exitCode(), 0);
    };
    // A logout, then the program quits.
    runProbe({QStringLiteral("remove")});
    EXPECT_EQ(read(store, account), std::nullopt);
    // A refresh that rotated the tokens, then the program quits.
    runProbe({QStringLiteral("write"), QStringLiteral("rotated")});
    EXPECT_EQ(read(store, account), QByteArray("rotated"));
    store.remove(account);
    settle(store);
}

TEST_F(KeychainSecretStoreTest, TheSpotifyServiceAskedForAgainWhileItsKeyringReadIsPending) {
    const StoredTokens stored{QStringLiteral("stored-access"), QStringLiteral("stored-refresh"),
                              QDateTime::currentDateTimeUtc().addSecs(3600)};
    store.write(account, stored.toJson());
    settle(store);

    KeychainSecretStore secrets(service);
    InMemoryDefaultsStore defaults;
    RecordingWorkspace workspace;
    NetworkHttpClient http;
    GestureSwitch gestureSwitch;
    SettingsStore settings(defaults, gestureSwitch);
    FakeSpotifyDesktop desktop;
    QRandomGenerator random(1);
    std::unique_ptr<SpotifyInternalAuth> auth;
    MusicServiceRegistry registry([] { return MusicServiceKind::spotify; });
    registry.registerFactory(MusicServiceKind::spotify, [&] {
        auth = std::make_unique<SpotifyInternalAuth>(http, secrets, defaults, workspace, scheduler,
                                                     SpotifyConfiguration{});
        return std::make_unique<SpotifyInternalService>(
            *auth, http, SpotifyConfiguration{},
            SpotifyServiceContext{settings, defaults, scheduler, desktop, random, QString()});
    });

    // Events handled while the service is being created must not ask for it from inside its
    // creation.
    MusicService* askedAgain = nullptr;
    QTimer::singleShot(0, [&] { askedAgain = &registry.current(); });
    MusicService& created = registry.current();
    EXPECT_EQ(askedAgain, nullptr);
    ASSERT_TRUE(auth);
    EXPECT_FALSE(auth->isLoggedIn()); // the keyring has not answered yet

    // The first operation that needs the tokens waits for the read and gets the stored token.
    TaskProbe<QString> token(auth->validAccessToken());
    EXPECT_FALSE(token.done());
    ASSERT_TRUE(waitUntilDone(token));
    EXPECT_EQ(token.get(), QStringLiteral("stored-access"));
    EXPECT_TRUE(auth->isLoggedIn());
    EXPECT_EQ(askedAgain, &created);

    store.remove(account);
    settle(store);
}
