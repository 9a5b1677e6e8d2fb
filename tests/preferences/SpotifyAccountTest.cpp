/*
 * Tests SpotifyAccount, which reaches the Spotify login through a SpotifyLoginSource only when it
 * is asked to, then follows that login's state. The fixture is itself the source and counts each
 * spotifyLogin() call in `reached`. A spy counts spotifyLoggedInChanged.
 */
#include "preferences/SpotifyAccount.h"
#include "fakes/FakeMusicServiceLogin.h"
#include "preferences/PreferencesReach.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class Account : public ::testing::Test, private SpotifyLoginSource {
protected:
    MusicServiceLogin& spotifyLogin() override {
        ++reached;
        return login;
    }

    FakeMusicServiceLogin login;
    int reached = 0;
    SpotifyAccount account{static_cast<SpotifyLoginSource&>(*this)};
    QSignalSpy loginChanges{&account, &SpotifyAccount::spotifyLoggedInChanged};
};

TEST_F(Account, TheLoginIsReachedOnceWhenAskedForAndThenFollowed) {
    EXPECT_FALSE(account.spotifyLoggedIn());
    EXPECT_EQ(reached, 0) << "reading it may open the keyring";

    // Two logins and a follow reach the source once, yet each logInToSpotify call starts its own
    // login on the fake.
    account.logInToSpotify();
    account.logInToSpotify();
    account.follow();
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(login.loginsStarted, 2);
    EXPECT_EQ(loginChanges.size(), 0) << "not logged in, nothing changed";

    login.setLoggedIn(true);
    EXPECT_TRUE(account.spotifyLoggedIn());
    EXPECT_EQ(loginChanges.size(), 1);
    account.logOutOfSpotify();
    EXPECT_EQ(login.logouts, 1);
}

TEST_F(Account, FollowingALoggedInLoginShowsItLoggedIn) {
    login.loggedIn = true;
    // Following a login that is already logged in reports it at once and emits one change.
    account.follow();
    EXPECT_TRUE(account.spotifyLoggedIn());
    EXPECT_EQ(loginChanges.size(), 1);
}

// Toggling the username's visibility never reaches the login; it emits on each toggle.
TEST_F(Account, TheUsernameIsMaskedUntilShownAndEveryToggleTells) {
    QSignalSpy toggles(&account, &SpotifyAccount::showSpotifyUsernameChanged);
    EXPECT_FALSE(account.showSpotifyUsername());
    account.toggleShowSpotifyUsername();
    EXPECT_TRUE(account.showSpotifyUsername());
    account.toggleShowSpotifyUsername();
    EXPECT_FALSE(account.showSpotifyUsername());
    EXPECT_EQ(toggles.size(), 2);
    EXPECT_EQ(reached, 0);
}

} // namespace
