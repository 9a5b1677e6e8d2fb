/*
 * Reaches the Spotify login lazily, on the first call to follow or login, and from then on
 * forwards its login-state changes as this object's own signal.
 */
#include "preferences/SpotifyAccount.h"

#include "model/MusicServiceLogin.h"
#include "preferences/PreferencesReach.h"

SpotifyAccount::SpotifyAccount(SpotifyLoginSource& logins, QObject* parent)
    : QObject(parent), m_logins(logins) {}

bool SpotifyAccount::spotifyLoggedIn() const {
    return m_login && m_login->isLoggedIn();
}

void SpotifyAccount::follow() {
    // Only the first reach connects. m_login is a QPointer, so a destroyed login reads null and
    // the next call reaches it again.
    if (m_login)
        return;
    m_login = &m_logins.spotifyLogin();
    connect(m_login, &MusicServiceLogin::isLoggedInChanged, this,
            &SpotifyAccount::spotifyLoggedInChanged);
    // The property read false before a login was reached, so a state that is already logged in
    // must be announced.
    if (m_login->isLoggedIn())
        Q_EMIT spotifyLoggedInChanged();
}

MusicServiceLogin* SpotifyAccount::login() {
    follow();
    return m_login;
}

void SpotifyAccount::logInToSpotify() {
    if (MusicServiceLogin* login = this->login())
        login->startLogin();
}

void SpotifyAccount::logOutOfSpotify() {
    if (MusicServiceLogin* login = this->login())
        login->logout();
}

void SpotifyAccount::toggleShowSpotifyUsername() {
    m_showSpotifyUsername = !m_showSpotifyUsername;
    Q_EMIT showSpotifyUsernameChanged();
}
