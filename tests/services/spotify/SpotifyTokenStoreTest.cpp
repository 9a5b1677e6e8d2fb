// The token store on its own: what it decides and what it leaves to its owner.

#include "services/spotify/SpotifyTokenStore.h"
#include "SpotifyTestRig.h"
#include "platform/HttpCancellation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A store over the rig's fake server and in-memory secrets, made after the tokens are placed so
// that reading them finds something.
struct StoreRig : SpotifyTestRig {
    const SpotifyConfiguration settings = configuration();
    std::unique_ptr<SpotifyTokenStore> store;

    // Made over `stored`, as a previous run left them.
    explicit StoreRig(const StoredTokens& stored) {
        secrets.secrets.insert(SpotifyTokenStore::tokensAccount, stored.toJson());
        store = std::make_unique<SpotifyTokenStore>(http, secrets, scheduler, settings,
                                                    std::make_shared<HttpCancellation>());
    }
};

} // namespace

TEST(SpotifyTokenStore, ARefusedRefreshIsReportedAndTheTokensAreLeftToTheOwner) {
    struct Case {
        int status;
        bool refused;
    };
    // Only 400 and 401 count as the server refusing the refresh. 403 and 500 fail without that
    // signal.
    const Case cases[] = {{400, true}, {401, true}, {403, false}, {500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SpotifyTestRig reference;
        // A separate rig computes the tokens; both rigs start the scheduler at the same moment, so
        // an expiry in 0 seconds makes the access token due at once in `rig`.
        StoreRig rig(reference.tokensExpiringIn(0));
        rig.server.route("POST", "/api/token", FakeHttpReply::answer(c.status, "{}"));
        // Tokens are read before the spies attach, so reading is not counted as a change.
        runTask(rig.store->storedTokensRead());
        ASSERT_TRUE(rig.store->hasTokens());
        QSignalSpy refused(rig.store.get(), &SpotifyTokenStore::refreshRefused);
        QSignalSpy changed(rig.store.get(), &SpotifyTokenStore::tokensChanged);

        EXPECT_ANY_THROW(runTask(rig.store->refreshAccessToken()));
        EXPECT_EQ(refused.count(), c.refused ? 1 : 0);
        // Even a refused refresh leaves the tokens and announces no change; forgetting them is the
        // owner's choice.
        EXPECT_TRUE(rig.store->hasTokens());
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST(SpotifyTokenStore, ReadSavedAndForgottenTokensAreAnnounced) {
    SpotifyTestRig reference;
    StoreRig rig(reference.tokensExpiringIn(3600));
    runTask(rig.store->storedTokensRead());
    ASSERT_TRUE(rig.store->hasTokens());
    QSignalSpy changed(rig.store.get(), &SpotifyTokenStore::tokensChanged);

    // `forget` clears both the store and the secrets with one announcement, and `save` brings a
    // second.
    rig.store->forget();
    EXPECT_FALSE(rig.store->hasTokens());
    EXPECT_FALSE(rig.storedTokens());
    EXPECT_EQ(changed.count(), 1);
    rig.store->save(rig.tokensExpiringIn(60, QStringLiteral("saved")));
    EXPECT_TRUE(rig.store->hasTokens());
    EXPECT_EQ(rig.storedTokens()->accessToken, "saved");
    EXPECT_EQ(changed.count(), 2);
}
