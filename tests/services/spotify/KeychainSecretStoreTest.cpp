#include "platform/KeychainSecretStore.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// Talks to the real Secret Service. tools/test-session provides one (a private session bus with
// an unlocked gnome-keyring-daemon, which it announces in GNOME_KEYRING_CONTROL); there the test
// must run. Elsewhere it skips when no Secret Service is reachable.
TEST(KeychainSecretStore, RoundTripsASecretThroughTheSecretService) {
    const QString service =
        QStringLiteral("murrelow-test-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
    KeychainSecretStore store(service);
    if (!store.isAvailable()) {
        if (qEnvironmentVariableIsSet("GNOME_KEYRING_CONTROL"))
            FAIL() << "tools/test-session started a keyring, but no Secret Service answers";
        GTEST_SKIP() << "No Secret Service on the session bus; run under tools/test-session";
    }
    const QString account = QStringLiteral("spotify-internal-tokens");
    const QByteArray secret = QByteArray("{\"accessToken\":\"a\\u00fc\"}\x00\xff", 25);

    EXPECT_EQ(store.read(account), std::nullopt);
    store.write(account, secret);
    EXPECT_EQ(store.read(account), secret);
    store.write(account, "replaced");
    EXPECT_EQ(store.read(account), QByteArray("replaced"));

    // A second store over the same service sees the item: it lives in the keyring.
    KeychainSecretStore other(service);
    EXPECT_EQ(other.read(account), QByteArray("replaced"));
    EXPECT_EQ(other.read(QStringLiteral("another-account")), std::nullopt);

    store.remove(account);
    EXPECT_EQ(store.read(account), std::nullopt);
}
